// Date edits, Enter navigation and the data-aware controls on a real dataset.
#include "UiFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/CharCase.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLabel.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// Exercises the edit controls, Enter navigation and data-bound controls by sending real key, mouse
// and input-method events to a small window. Each test builds its controls, shows the window
// active so that focus can move, and then checks texts, focus and field values. The data-bound
// tests share a fixture with an editable query on two orders, where a control's text reaches the
// field on exit or just before a post. Controls are bound to their source and field before the
// window is shown, and read the current row from then on.
TEST(DateEdit, MaskTypingAndTheExitCheck)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* date = new ui::DateEdit;
    auto* next = new QLineEdit;
    l->addWidget(date);
    l->addWidget(next);
    showActive(w);
    // An empty date is not an empty string: the mask keeps its slashes and blanks, so emptiness
    // has to be asked through isEmpty.
    EXPECT_EQ(date->text(), QStringLiteral("  /  /    "));
    EXPECT_TRUE(date->isEmpty());
    EXPECT_FALSE(date->date().isValid());

    date->setFocus();
    // With a mask the typed digits go in at the cursor, so it has to stand on the first position.
    // The slashes are skipped: 05032024 becomes 05/03/2024.
    date->setCursorPosition(0);
    QTest::keyClicks(date, QStringLiteral("05032024"));
    EXPECT_EQ(date->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(date->date(), QDate(2024, 3, 5));

    struct Case { const char* typed; bool accepted; };
    // February 31 does not exist and 1203 leaves the date incomplete, so both are refused.
    // February 29 is valid because 2024 is a leap year, and an empty date may be left.
    const Case cases[] = {{"31022024", false}, {"1203", false}, {"29022024", true}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new recorder for each case, so the number of messages starts at zero and needs no
        // reset.
        ui::ScriptedMessages messages;
        date->setFocus();
        date->clear();
        date->setCursorPosition(0);
        QTest::keyClicks(date, QString::fromLatin1(c.typed));
        QTest::keyClick(date, Qt::Key_Tab);
        // Tab moves on just for an accepted date; a refused one shows one error and keeps the
        // focus.
        EXPECT_EQ(next->hasFocus(), c.accepted);
        EXPECT_EQ(messages.shown().size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(messages.last().kind, ui::MsgKind::Error);
        }
    }
}

TEST(ToolButton, ADisabledButtonLosesItsNavyCaptionAndGlyph)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* button = new ui::ToolButton(QStringLiteral("Ordem de Compra"), ui::glyph(ui::Glyph::Search), QString());
    l->addWidget(button);
    showActive(w);
    // Pixels clearly blue rather than grey: the navy of caption and glyph.
    auto bluePixels = [&] {
        const QImage img = button->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The comparison counts as 1 when blue exceeds both other channels by more than
                // 40. Navy (0, 0, 128) gives 128 and counts; a grey such as (128, 128, 128) gives
                // 0 and does not.
                n += c.blue() - qMax(c.red(), c.green()) > 40;
            }
        return n;
    };
    EXPECT_GT(bluePixels(), 20);
    button->setEnabled(false);
    EXPECT_EQ(bluePixels(), 0);
    // Enabling again must bring the blue back, so disabling may not lose the original glyph.
    button->setEnabled(true);
    EXPECT_GT(bluePixels(), 20);
}

TEST(CharCase, WhateverEntersAnUpperCaseEditIsUpperCase)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* edit = new QLineEdit;
    l->addWidget(edit);
    edit->setText(QStringLiteral("já"));
    // Set after the text on purpose: what the edit already holds must be converted too, not just
    // later input.
    ui::setCharCase(edit, ui::CharCase::Upper);
    EXPECT_EQ(edit->text(), QStringLiteral("JÁ"));
    showActive(w);
    edit->setFocus();
    // Puts the cursor at the end with nothing selected, so the input below is appended instead of
    // replacing the text.
    edit->end(false);

    QTest::keyClicks(edit, QStringLiteral(" em"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" falta"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // A composed accent arrives from the input method: first as a preview, then committed.
    QInputMethodEvent preedit(QStringLiteral("~"), {});
    // The preview text is shown but is not part of the edit's text; the commit below replaces it,
    // so no tilde is left in the result.
    QApplication::sendEvent(edit, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral(" não"));
    QApplication::sendEvent(edit, &commit);
    // Four ways in, one after the other: the text set before, typed keys, the clipboard and the
    // input method.
    EXPECT_EQ(edit->text(), QStringLiteral("JÁ EM FALTA NÃO"));
}

TEST(EnterNavigation, MovesToTheNextControlWithTheMemoAndGridRules)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* a = new QLineEdit;
    auto* memo = new ui::DBMemo;
    auto* grid = new ui::DataGrid;
    auto* last = new QLineEdit;
    for (QWidget* c : {static_cast<QWidget*>(a), static_cast<QWidget*>(memo), static_cast<QWidget*>(grid),
                       static_cast<QWidget*>(last)})
        l->addWidget(c);
    auto* preview = new ui::KeyPreview(&w);
    QStringList seen;
    // Returning true uses up the key and false lets it go on. F9 therefore stays in the first
    // edit, while Return goes on to the navigation and moves to the memo.
    preview->onKeyDown = [&](QKeyEvent& e) {
        seen << QString::number(e.key(), 16);
        return e.key() == Qt::Key_F9;   // the form takes F9 for itself
    };
    showActive(w);

    a->setFocus();
    QTest::keyClick(a, Qt::Key_F9);
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(seen.size(), 2) << "the form sees every key first";

    // Memos keep Enter for new lines (newer screens) or move on (older screens).
    QTest::keyClicks(memo, QStringLiteral("x"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("x\n"));
    // Switches the rule on the live object. The same key now moves to the grid, and the memo's
    // text must stay as it was, without a second line break.
    preview->memoEnter = ui::KeyPreview::MemoEnter::MovesOn;
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("x\n"));
}

namespace {

// Gives the tests an open query on two orders, a data source on it and an empty window to hold the
// controls. The two rows differ in every column a control shows, so moving to the second one is
// visible.
class DataAware : public DbFixture {
protected:
    void SetUp() override
    {
        // Must come first, because the statements below need what the base fixture sets up.
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE pedido (id INTEGER, obs TEXT, ativo TEXT, frete TEXT, emissao DATE, empresa INTEGER)"));
        exec(QStringLiteral("INSERT INTO pedido VALUES (1, 'primeiro', 'S', 'C', NULL, 2)"));
        exec(QStringLiteral("INSERT INTO pedido VALUES (2, 'segundo', 'N', 'F', NULL, 1)"));
        exec(QStringLiteral("CREATE TABLE empresa (codigo INTEGER, nome TEXT)"));
        exec(QStringLiteral("INSERT INTO empresa VALUES (1, 'Alfa'), (2, 'Beta'), (3, 'Gama')"));
        q.setSql(QStringLiteral("SELECT id, obs, ativo, frete, emissao, empresa FROM pedido ORDER BY id"));
        // Cached updates and the update object give the query somewhere to write. Without them its
        // controls refuse to edit, as the last test shows.
        q.cachedUpdates = true;
        q.setUpdateObject(&upd);
        q.open();
        // A layout created with a parent installs itself on it, and add relies on finding it
        // there.
        new QVBoxLayout(&w);
    }

    db::Field& f(const char* n) { return q.fieldByName(QString::fromLatin1(n)); }

    // Puts the control into the window, which then owns it, and hands it back with its own type so
    // that a test can create and keep it in one statement.
    template <class C>
    C* add(C* c)
    {
        w.layout()->addWidget(c);
        return c;
    }

    // The order of these members counts: the window is destroyed first, taking its controls along,
    // then the data source, the query and the update object they depend on.
    db::UpdateSql upd;
    db::Query q;
    db::DataSource ds{&q};
    QWidget w;
};

} // namespace

TEST_F(DataAware, EditsReachTheFieldOnExitOrBeforePost)
{
    auto* edit = add(new ui::DBEdit);
    auto* other = add(new QLineEdit);
    auto* label = add(new ui::DBLabel);
    auto* memo = add(new ui::DBMemo);
    auto* date = add(new ui::DBDateEdit);
    edit->setDataSource(&ds);
    edit->setDataField(QStringLiteral("OBS"));
    label->setDataSource(&ds);
    label->setDataField(QStringLiteral("OBS"));
    memo->setDataSource(&ds);
    memo->setDataField(QStringLiteral("OBS"));
    date->setDataSource(&ds);
    date->setDataField(QStringLiteral("EMISSAO"));
    showActive(w);
    EXPECT_EQ(edit->text(), QStringLiteral("primeiro"));
    EXPECT_EQ(date->text(), QStringLiteral("  /  /    "));

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("novo"));
    EXPECT_EQ(q.state(), db::DataSetState::Edit) << "typing starts editing";
    // The dataset is already in edit state, but the typed text is still in the control. The field
    // changes when the edit is left.
    EXPECT_EQ(f("OBS").asString(), QStringLiteral("primeiro"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(f("OBS").asString(), QStringLiteral("novo"));
    // The label and memo are bound to the same field, so they follow as soon as the edit has
    // written it.
    EXPECT_EQ(label->text(), QStringLiteral("novo"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("novo"));

    // A refused value keeps the focus in the edit.
    f("OBS").onValidate = [](db::Field&, const QVariant& v) {
        if (v.toString() == QStringLiteral("bad"))
            throw db::Abort();
    };
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("bad"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(f("OBS").asString(), QStringLiteral("novo"));
    // Removes the check while the refused text is still in the edit, so the next exit can store
    // it.
    f("OBS").onValidate = nullptr;

    // A post writes what is still being typed.
    date->setFocus();
    date->setCursorPosition(0);
    QTest::keyClicks(date, QStringLiteral("01022024"));
    // The focus is still in the date edit, so no exit has written the date. Post has to ask the
    // control for its text first.
    q.post();
    EXPECT_EQ(f("EMISSAO").asDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // Not left over from the refusal: moving the focus to the date edit left this one without a
    // check, and that exit wrote the pending text.
    EXPECT_EQ(f("OBS").asString(), QStringLiteral("bad"));

    // Read-only stays focusable; disabled does not.
    edit->setReadOnly(true);
    other->setFocus();
    // The result tells whether the control took the focus. A read-only edit takes it, for example
    // to let its text be copied.
    EXPECT_TRUE(ui::moveFocus(edit));
    edit->setEnabled(false);
    other->setFocus();
    EXPECT_FALSE(ui::moveFocus(edit));
}

TEST_F(DataAware, CheckBoxRadioGroupAndLookupWriteTheirValues)
{
    auto* check = add(new ui::DBCheckBox(QStringLiteral("Ativo")));
    check->valueChecked = QStringLiteral("S");
    check->valueUnchecked = QStringLiteral("N");
    check->setDataSource(&ds);
    check->setDataField(QStringLiteral("ATIVO"));
    auto* radio = add(new ui::DBRadioGroup(QStringLiteral("Frete")));
    radio->setItems({QStringLiteral("CIF"), QStringLiteral("FOB"), QStringLiteral("A Retirar"), QStringLiteral("CIF/FOB")});
    // Runs parallel to the captions above: the button at a position stores the value at the same
    // position. C selects button 0, and a click on button 3 stores I.
    radio->setValues({QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("I")});
    radio->setColumns(4);
    radio->setDataSource(&ds);
    radio->setDataField(QStringLiteral("FRETE"));
    db::Query companies;
    // Ordered by name, so the list positions are Alfa 0, Beta 1 and Gama 2. The first order holds
    // company 2 and shows Beta.
    companies.setSql(QStringLiteral("SELECT codigo, nome FROM empresa ORDER BY nome"));
    companies.open();
    db::DataSource companiesDs(&companies);
    auto* combo = add(new ui::DBLookupComboBox);
    combo->setListSource(&companiesDs);
    combo->setKeyField(QStringLiteral("CODIGO"));
    combo->setListField(QStringLiteral("NOME"));
    combo->setDataSource(&ds);
    combo->setDataField(QStringLiteral("EMPRESA"));
    showActive(w);

    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(radio->itemIndex(), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    // Moves to the second order, where the same controls must now show N, F and company 1.
    q.next();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(radio->value(), QStringLiteral("F"));
    EXPECT_EQ(combo->keyValue().toInt(), 1);

    // Clicks near the left edge, where the check mark's box is, since the widget may be wider than
    // its box and caption.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    EXPECT_EQ(f("ATIVO").asString(), QStringLiteral("S"));
    QTest::mouseClick(radio->button(3), Qt::LeftButton);
    EXPECT_EQ(f("FRETE").asString(), QStringLiteral("I"));
    combo->setCurrentIndex(2);
    // Stands for the user's choice, which setCurrentIndex does not signal. Position 2 is Gama, so
    // the field receives its code, 3.
    emit combo->activated(2);
    EXPECT_EQ(f("EMPRESA").asInteger(), 3);
    EXPECT_EQ(q.state(), db::DataSetState::Edit);

    // Unbound, the lookup moves its list dataset to the chosen row.
    auto* free = add(new ui::DBLookupComboBox);
    free->setListSource(&companiesDs);
    free->setKeyField(QStringLiteral("CODIGO"));
    free->setListField(QStringLiteral("NOME"));
    // With no field to write to, the key looks up the list row directly: code 2 shows Beta and
    // leaves the company dataset on that record.
    free->setKeyValue(2);
    EXPECT_EQ(free->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(companies.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);
}

TEST_F(DataAware, DataGridTakesEnterAsTheNextColumnWrappingToTheFirst)
{
    auto* grid = add(new ui::DataGrid);
    grid->setDataSource(&ds);
    grid->setReadOnly(true);
    auto* after = add(new QLineEdit);
    // Enter navigation is active here as well, so the test shows that the grid handles Enter
    // before the form would move to the edit after it.
    new ui::KeyPreview(&w);
    showActive(w);
    grid->setFocus();
    // The query has six fields, columns 0 to 5. From column 4, Enter goes to 5 and the next Enter
    // wraps to 0 without changing row or control.
    grid->setSelectedIndex(4);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 5);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0) << "the same row";
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_FALSE(after->hasFocus());
}

TEST_F(DataAware, ADatasetWithNowhereToWriteIsNotEditedByItsControls)
{
    // Has neither cached updates nor an update object, unlike the fixture's query, so there is
    // nowhere to send a change.
    db::Query plain;
    plain.setSql(QStringLiteral("SELECT id, obs FROM pedido ORDER BY id"));
    plain.open();
    db::DataSource plainDs(&plain);
    auto* edit = add(new ui::DBEdit);
    edit->setDataSource(&plainDs);
    edit->setDataField(QStringLiteral("OBS"));
    auto* grid = add(new ui::DataGrid);
    grid->setDataSource(&plainDs);
    showActive(w);

    ui::ScriptedMessages messages;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("x"));
    // The key is dropped before it reaches the text, the dataset stays in browse state, and the
    // one refused key gives one beep.
    EXPECT_EQ(edit->text(), QStringLiteral("primeiro"));
    EXPECT_EQ(plain.state(), db::DataSetState::Browse);
    EXPECT_EQ(messages.beeps(), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << "no error box for a plain refusal";
    // Column 1 is OBS. The grid was not made read-only, so the refusal to edit comes from the
    // dataset.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
}
