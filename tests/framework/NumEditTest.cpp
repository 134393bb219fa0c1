#include "framework/NumEdit.h"
#include "tests/framework/Printers.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// A window with the edit first and a plain edit after it, the edit focused (so its text is selected).
struct NumEditWindow {
    QWidget window;
    TNumEdit* edit = new TNumEdit;
    QLineEdit* next = new QLineEdit;
    NumEditWindow()
    {
        auto* lay = new QVBoxLayout(&window);
        lay->addWidget(edit);
        lay->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QApplication::processEvents();
    }
    // Typed characters go through the key filter; '<' is Left, '^' Home, '$' End, '~' Backspace,
    // '@' selects all.
    void type(const QString& keys)
    {
        for (QChar c : keys) {
            switch (c.unicode()) {
            case '<': QTest::keyClick(edit, Qt::Key_Left); break;
            case '^': QTest::keyClick(edit, Qt::Key_Home); break;
            case '$': QTest::keyClick(edit, Qt::Key_End); break;
            case '~': QTest::keyClick(edit, Qt::Key_Backspace); break;
            case '@': edit->selectAll(); break;
            default: QTest::keyClick(edit, c.toLatin1()); break;
            }
        }
    }
};

struct KeyCase {
    int decimals;
    const char* keys;
    const char* text;
    double value;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << "keys \"" << c.keys << "\" decimals " << c.decimals; }

class NumEditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumEditKeys, TypedKeysGiveTextAndValue)
{
    const KeyCase& c = GetParam();
    NumEditWindow w;
    w.edit->setDecimals(c.decimals);
    w.edit->setValue(0);   // focused: the plain text is selected, so typing replaces it
    ASSERT_TRUE(w.edit->hasFocus());
    w.type(QString::fromUtf8(c.keys));
    EXPECT_EQ(w.edit->text(), QString::fromUtf8(c.text)) << "keys " << c.keys;
    EXPECT_DOUBLE_EQ(w.edit->Value(), c.value) << "keys " << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Filter, NumEditKeys, ::testing::Values(
    KeyCase{2, "1,5", "1,5", 1.5},
    KeyCase{2, "1.5", "1,5", 1.5},            // a full stop is the decimal separator too
    KeyCase{2, "12a b", "12", 12},            // anything else is refused
    KeyCase{0, "12,3", "123", 123},           // no separator without decimals
    KeyCase{2, "12-", "-12", -12},            // the minus toggles the sign and keeps the caret after the digits
    KeyCase{2, "12--", "12", 12},
    KeyCase{2, "12-<<3", "-312", -312},       // caret kept relative to the digits
    KeyCase{2, "0-", "0", 0},                 // zero has no sign
    KeyCase{2, "-", "-", 0},                  // all selected: the minus replaces the text
    KeyCase{2, "5-^7", "-5", -5},             // nothing in front of the sign
    KeyCase{2, "5-^-", "5", 5},               // ...but the sign itself toggles there
    KeyCase{2, "1,234", "1,23", 1.23},        // decimal places full at the end: refused
    KeyCase{2, "1,23<9", "1,29", 1.29},       // inside the decimals a digit overwrites
    KeyCase{2, "12,34^,5", "12,53", 12.53},   // a second separator jumps behind the first
    KeyCase{2, "12345^,", ",12", 0.12},       // separator at the start keeps only the decimals after it
    KeyCase{2, "12345^$<<<,", "12,34", 12.34},// text after the caret cut to the decimals
    KeyCase{2, "1,23@,", ",", 0},             // all selected: the separator replaces the text
    KeyCase{2, "1,23<~", "1,3", 1.3}          // backspace removes one digit only
));

TEST(NumEditValue, ReadsDigitsAndFirstSeparator)
{
    const struct { const char* text; double value; } cases[] = {
        {"1.234,50", 1234.5}, {"-12", -12}, {"12-", 12}, {"", 0}, {",5", 0.5},
        {"1,2,3", 1.23}, {"R$ 7,1x", 7.1}, {"-", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TNumEdit::valueOfText(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumEditDisplay, UnfocusedShowsGroupedFixedDecimals)
{
    NumEditWindow w;
    w.next->setFocus();
    QApplication::processEvents();
    w.edit->setValue(-1234567.891);
    EXPECT_EQ(w.edit->text(), "-1234567,89");
    EXPECT_EQ(w.edit->displayedText(), "-1.234.567,89");
    w.edit->setShowSeparator(false);
    EXPECT_EQ(w.edit->displayedText(), "-1234567,89");
    w.edit->setShowSeparator(true);
    w.edit->setDecimals(0);
    w.edit->setValue(1234);
    EXPECT_EQ(w.edit->displayedText(), "1.234");
    w.edit->setValue(-0.001);
    EXPECT_EQ(w.edit->text(), "0");
}

TEST(NumEditDisplay, FocusRewritesPlainTextAndSelectsIt)
{
    NumEditWindow w;
    w.next->setFocus();
    QApplication::processEvents();
    w.edit->setText("1.234,5");
    w.edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.edit->text(), "1234,50");
    EXPECT_EQ(w.edit->selectedText(), "1234,50");

    // A click into the unfocused edit selects everything as well.
    w.next->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(4, w.edit->height() / 2));
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->selectedText(), "1234,50");
}

TEST(NumEditRange, OutOfRangeRefusesTheExit)
{
    NumEditWindow w;
    w.edit->MinValue = 1;
    w.edit->MaxValue = 10;
    TNumEdit* reported = nullptr;
    w.edit->OnOutOfRange = [&](TNumEdit* sender) { reported = sender; };

    w.edit->setValue(0);
    w.next->setFocus();   // the focus wants to leave: refused
    QApplication::processEvents();
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_FALSE(w.next->hasFocus());
    EXPECT_EQ(reported, w.edit);
    EXPECT_EQ(w.edit->selectedText(), "0,00");

    // Without a handler the refusal only beeps.
    w.edit->OnOutOfRange = nullptr;
    EXPECT_FALSE(w.edit->checkExit());
    w.edit->OnOutOfRange = [&](TNumEdit* sender) { reported = sender; };

    reported = nullptr;
    for (double ok : {1.0, 10.0, 5.5}) {
        w.edit->setValue(ok);
        EXPECT_TRUE(w.edit->checkExit()) << ok;
    }
    EXPECT_EQ(reported, nullptr);

    w.edit->MinValue = w.edit->MaxValue = 0;
    w.edit->setValue(-99);
    w.next->setFocus();
    EXPECT_TRUE(w.next->hasFocus());
}

} // namespace
