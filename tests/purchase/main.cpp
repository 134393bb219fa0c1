// The screens need an application object; the data tests run under it unchanged.
#include "ScreenInput.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// A test that waited for a dialog which never came up fails itself, instead of the test its wait would
// otherwise run in.
class DialogWaitCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { purchasetest::expectNoDialogWaiting(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // also when ctest lists the tests
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialogWaitCheck);
    return RUN_ALL_TESTS();
}
