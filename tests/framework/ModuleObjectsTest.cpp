// The shared lookup dialogs are armed by the module's load block, built the first time a screen asks for
// them, and released as the host expects.
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "host/session/ModuleObjects.h"
#include <gtest/gtest.h>

TEST(ModuleObjects, LookupDialogsLiveFromFirstUseUntilLibExitExceptTheReportOne)
{
    for (host::Slot s : {host::Slot::PesquisaGlobal, host::Slot::PesquisaGlobal2, host::Slot::PesquisaGlobal5,
                         host::Slot::PesquisaGlobal5Report})
        ASSERT_TRUE(host::hasModuleObject(s));
    // The counts below are compared with this starting value, so objects that already exist do not
    // disturb them.
    const int before = host::liveApplicationObjects();
    host::createModuleObjects();
    // built() only looks, whereas using the holder as a pointer builds the dialog. The checks for
    // "not built yet" therefore have to go through built().
    EXPECT_EQ(F_PesquisaGlobal.built(), nullptr) << "nothing is built at load";
    EXPECT_EQ(F_PesquisaGlobal5Report.built(), nullptr);
    EXPECT_EQ(host::liveApplicationObjects(), before);

    TF_PesquisaGlobal* first = F_PesquisaGlobal;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(F_PesquisaGlobal.get(), first) << "built once";
    EXPECT_EQ(first->windowTitle(), "Pesquisa ");
    ASSERT_NE(F_PesquisaGlobal2, nullptr);
    ASSERT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5.built(), nullptr) << "only what was asked for";
    // The three are the first dialog, the second and the report one, each built by its first use
    // above.
    EXPECT_EQ(host::liveApplicationObjects(), before + 3);

    host::destroyModuleObjects();
    // Before destroyModuleObjects this comparison would have built the dialog; now it must give
    // null.
    EXPECT_EQ(F_PesquisaGlobal, nullptr) << "not built again after LibExit";
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    ASSERT_NE(F_PesquisaGlobal5Report.built(), nullptr) << "left to the application object";

    // The report dialog outlives the module's own cleanup and goes only in this second step.
    host::releaseApplicationObjects();
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
}
