// The detail's order colouring and the write-off justification dialog, driven offscreen.
#include "FollowUpFixture.h"
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/screens/U_Follow_Up.h"
#include "followup/screens/U_Justificativa_Baixa_Ordem.h"
#include "followup/data/WriteOff.h"
#include "framework/NumEdit.h"
#include "host/data/OrderAccess.h"
#include "platform/db/Errors.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/ToolButton.h"
#include <QCheckBox>
#include <QLabel>
#include "platform/ui/Messages.h"
#include <QColor>
#include <QLineEdit>

using namespace followuptest;

namespace {

TEST(OrderColouring, pendingOrdersRedWhenLateGreenOtherwise)
{
    // plain is an invalid QColor, meaning no colour of its own, and equals neither red nor green.
    // The delay comes as displayed text, so "1.234" with its thousands separator must still count
    // as late. With 1 of 4 received an order is pending, with 4 of 4 it is not.
    const QColor red(Qt::red), green(0, 128, 0), plain;
    const struct {
        const char* name;
        const char* delay;
        const char* writtenOff;
        double received, ordered;
        QColor expected;
    } cases[] = {
        {"late and pending", "10", "", 1, 4, red},
        {"late by thousands of days", "1.234", "", 1, 4, red},
        {"no delay shown", "", "", 1, 4, green},
        {"late but written off", "10", "10/06/2025", 1, 4, plain},
        {"late but fully received", "10", "", 4, 4, plain},
        {"on time and received", "", "", 4, 4, plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TF_Detalhe_Follow_up::textColorOf(QString::fromUtf8(c.delay), QString::fromUtf8(c.writtenOff),
                                                    c.received, c.ordered),
                  c.expected)
            << c.name;
}

class JustificationDialog : public FollowUpFixture {};

TEST_F(JustificationDialog, refusesAnEmptyJustification)
{
    ui::ScriptedMessages messages;
    db::Query orders;
    // The query is never opened and the callback does nothing: the refusal has to come before the
    // dialog needs an order to write to.
    TF_Justificativa_Baixa_Ordem dialog(orders, [] {});
    dialog.Edit1->clear();
    dialog.B_OKClick();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Digite uma Justificativa para a Baixa!")});
    // The fixture already holds two written-off orders, so a count still at 2 means nothing was
    // written.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE DATA_BAIXA IS NOT NULL"), QStringLiteral("2"));
}

class OverviewScreen : public FollowUpFixture {};

TEST_F(OverviewScreen, materialExitRefusesAnUnknownMaterial)
{
    ui::ScriptedMessages messages;
    TF_Follow_Up f;
    f.edtMaterial->setText(QStringLiteral("99"));
    // The handler is called directly, so the Abort that follows the message arrives here. No
    // material may stay selected afterwards, or the next query would filter by a code that does
    // not exist.
    EXPECT_THROW(f.edtMaterialExit(), db::Abort);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Material não Cadastrado no Sistema!")});
    EXPECT_EQ(f.materialSelecionado(), 0);

    messages.clear();
    f.edtMaterial->setText(QStringLiteral("20"));
    f.edtMaterialExit();
    EXPECT_EQ(f.lblDescMaterial->text(), QStringLiteral("Porca"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(OverviewScreen, supplierExitShowsTheNameOrAll)
{
    TF_Follow_Up f;
    f.Edit1->setText(QStringLiteral("100"));
    // setText moves no focus, so the exit handler has to be called by hand after each change.
    f.Edit1Exit();
    EXPECT_EQ(f.Label2->text(), QStringLiteral("Alpha SP"));
    EXPECT_TRUE(f.CheckBox1->isEnabled());
    // Ticked on purpose: clearing the supplier must untick the box as well as disable it, or a
    // choice the user can no longer reach would stay in force.
    f.CheckBox1->setChecked(true);
    f.Edit1->setText(QString());
    f.Edit1Exit();
    EXPECT_EQ(f.Label2->text(), QStringLiteral("< Todos >"));
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    EXPECT_FALSE(f.CheckBox1->isChecked());
}

TEST_F(OverviewScreen, detailAndPrintFollowTheResult)
{
    TF_Follow_Up f;
    f.Edit1->setText(QStringLiteral("100"));
    // A query with rows comes first, so that the disabled buttons further down are a change caused
    // by the empty result and not their starting state.
    f.b_executaClick();
    EXPECT_TRUE(f.b_detalhe->isEnabled());
    EXPECT_TRUE(f.b_imprime->isEnabled());
    f.edtMaterial->setText(QStringLiteral("10"));
    f.Edit1->setText(QStringLiteral("103"));   // its only order has no "Parafuso"
    f.b_executaClick();
    EXPECT_TRUE(f.Q_Principal.isEmpty());
    EXPECT_FALSE(f.b_detalhe->isEnabled());
    EXPECT_FALSE(f.b_imprime->isEnabled());
}

TEST_F(OverviewScreen, detailPeriodDefaultsToTheServersLastYearAndChecksTypedOnes)
{
    ui::ScriptedMessages messages;
    TF_Follow_Up f;
    f.Edit1->setText(QStringLiteral("105"));
    f.b_executaClick();
    // Deleted by hand at the end, while f still exists, because the detail holds on to the
    // overview it was built from.
    auto* d = new TF_Detalhe_Follow_up(f);
    F_Detalhe_Follow_up = d;
    // true fills in the default period, the server's day and 365 days before it. The later calls
    // pass false, which takes the dates as they stand in the edits and checks them.
    f.OpenFornecedor(*d, true);
    EXPECT_EQ(d->DataFinal->date(), kToday);
    EXPECT_EQ(d->Data->date(), kToday.addDays(-365));
    EXPECT_TRUE(d->Q_Fornecedor.active());

    // The start, 10 June, lies after the end, 1 June. The check has to refuse before the list is
    // touched, which is why the query is still active afterwards.
    d->Data->setDate(QDate(2025, 6, 10));
    d->DataFinal->setDate(QDate(2025, 6, 1));
    EXPECT_THROW(f.OpenFornecedor(*d, false), db::Abort);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("A Data Final não pode ser menor que a Data Inicial!")});
    EXPECT_TRUE(d->Q_Fornecedor.active());   // the list shown stays

    messages.clear();
    // The edit's empty text gives no date, so the period is refused as incomplete, with a message
    // different from the one for a reversed period.
    d->Data->setText(ui::DateEdit::emptyText());
    EXPECT_THROW(f.OpenFornecedor(*d, false), db::Abort);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Informe o período de emissão corretamente!")});
    F_Detalhe_Follow_up = nullptr;
    delete d;
}

class DetailScreen : public FollowUpFixture {
protected:
    // The overview on supplier 105 and its detail over the default period.
    void SetUp() override
    {
        // Unlike the fixture of the input tests, this one shows no window and does not load the
        // items itself: the tests move the query and call the handlers directly.
        FollowUpFixture::SetUp();
        overview = std::make_unique<TF_Follow_Up>();
        overview->Edit1->setText(QStringLiteral("105"));
        overview->b_executaClick();
        detail = new TF_Detalhe_Follow_up(*overview);
        F_Detalhe_Follow_up = detail;
        overview->OpenFornecedor(*detail, true);
    }
    void TearDown() override
    {
        F_Detalhe_Follow_up = nullptr;
        delete detail;
        overview.reset();
        FollowUpFixture::TearDown();
    }
    bool locate(int number)
    {
        // Leaves the query standing on the order found, and the tests act on that current record.
        // After a reload the position no longer counts, so it has to be called again.
        db::Query& q = detail->Q_Fornecedor;
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger() == number)
                return true;
        return false;
    }
    std::unique_ptr<TF_Follow_Up> overview;
    TF_Detalhe_Follow_up* detail = nullptr;
};

TEST_F(DetailScreen, newExpectedDateIsWrittenAtOnce)
{
    ASSERT_TRUE(locate(10));
    detail->Q_Fornecedor.edit();
    detail->Q_Fornecedor.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))
        .setAsDateTime(QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    // post() alone has to reach the table; no separate saving step follows.
    detail->Q_Fornecedor.post();
    EXPECT_EQ(text("SELECT CAST(PREVISAO_ENTREGA AS INTEGER) FROM ORVIK_MAT__ORDEM_COMPRA"
                   " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 10"),
              QString::number(day(2025, 6, 1)));
    // The delay is seen only after a reload, here with the period kept. From the new date, 1 June,
    // 14 days lead to 15 June, the fixture's today.
    overview->OpenFornecedor(*detail, false);
    ASSERT_TRUE(locate(10));
    EXPECT_EQ(detail->Q_Fornecedor.fieldByName(QStringLiteral("ATRASO")).asInteger(), 14);
}

TEST_F(DetailScreen, writeOffButtonFollowsTheFocusedOrder)
{
    // Without this box the written-off order 13 would not be in the list to be located.
    detail->ckBaixados->setChecked(true);
    overview->OpenFornecedor(*detail, false);
    const struct {
        int order;
        const char* caption;
        bool enabled;
    } cases[] = {
        {10, "&Baixar Ordem de Compra", true},
        {13, "Cancelar &Baixa", true},          // written off
        {14, "&Baixar Ordem de Compra", false},  // fully received
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(locate(c.order)) << c.order;
        // locate() moves only the query, so the handler that normally follows a change of row is
        // called by hand. Order 13 stands between the two others to show that the caption changes
        // in both directions.
        detail->cxGrid3DBTableView1FocusedRecordChanged();
        EXPECT_EQ(detail->SpeedButton1->text(), QString::fromUtf8(c.caption)) << c.order;
        EXPECT_EQ(detail->SpeedButton1->isEnabled(), c.enabled) << c.order;
    }
}

TEST_F(DetailScreen, aStateBoxReloadsTheListAndTheItemsOfTheFocusedOrder)
{
    // Closed first, so that an active item query below can only come from the reload the box sets
    // off.
    detail->Q_Materiais.close();
    detail->ckBaixados->setChecked(true);
    ASSERT_TRUE(detail->Q_Fornecedor.active());
    ASSERT_FALSE(detail->Q_Fornecedor.isEmpty());
    ASSERT_TRUE(detail->Q_Materiais.active());
    EXPECT_EQ(detail->Q_Materiais.fieldByName(QStringLiteral("ORDEM_COMPRA")).asInteger(),
              detail->Q_Fornecedor.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger());
}

// What the screen shows may be out of date: another user wrote the order off, or the user's companies
// changed. The write-off, the reversal and the items check again and refuse with nothing written.
TEST_F(DetailScreen, writeOffReversalAndItemsCheckTheOrderAgain)
{
    // NULL joined with || gives NULL for the whole text, so each part falls back to '-'. A
    // written-off order reads as user|justification, for example OUTRO|PRIMEIRO.
    const auto state = [this](int number) {
        return text(QStringLiteral("SELECT COALESCE(USUARIO_BAIXA, '-') || '|' || COALESCE(JUSTIFICATIVA_BAIXA, '-')"
                                   " FROM ORVIK_MAT__ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = %1")
                        .arg(number));
    };
    ASSERT_TRUE(locate(10));
    // Written past the screen, so the detail's query still shows order 10 as open when the dialog
    // tries to write it off a second time.
    followup::writeOffOrder({2025, 10}, QStringLiteral("PRIMEIRO"), QStringLiteral("OUTRO"), kToday);
    {
        TF_Justificativa_Baixa_Ordem dialog(detail->Q_Fornecedor, [this] { detail->reloadAfterWriteOff(); });
        dialog.Edit1->setText(QStringLiteral("SEGUNDO"));
        EXPECT_THROW(dialog.B_OKClick(), db::DatabaseError);
    }
    // The first user's write-off stands; SEGUNDO has not replaced it.
    EXPECT_EQ(state(10).toStdString(), "OUTRO|PRIMEIRO");

    detail->ckBaixados->setChecked(true);
    ASSERT_TRUE(locate(13));
    detail->cxGrid3DBTableView1FocusedRecordChanged();
    // Makes sure that the click further down would be a reversal and not a write-off.
    ASSERT_EQ(detail->SpeedButton1->text(), QStringLiteral("Cancelar &Baixa"));
    const QString writtenOff = state(13);
    // Takes away the user's access to all companies while the list is already loaded, so only a
    // fresh check against the database can notice it.
    exec(QStringLiteral("UPDATE ORVIK__USUARIO SET TODAS_EMPRESAS = 0 WHERE USUARIO = 'COMPRADOR'"));
    // Moving to an order loads its items and is refused there. The button is tried separately,
    // because the reversal has to make its own check and not rely on the one for the items.
    EXPECT_THROW(detail->cxGrid3DBTableView1FocusedRecordChanged(), host::OrderAccessDenied);
    EXPECT_THROW(detail->SpeedButton1Click(), host::OrderAccessDenied);
    EXPECT_EQ(state(13), writtenOff);
}

} // namespace
