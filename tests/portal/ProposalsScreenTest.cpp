// The buyer's side in the detail, driven with clicks: "Propostas (2)" opens the supplier's waiting answers,
// a click on a row and "Aceitar" (confirmed) writes the proposed dates, "Recusar" rejects the other, and
// the detail, read again, shows the order's new expected date and no waiting answer.
#include "tests/portal/PortalFixture.h"
#include "tests/common/ModalDriver.h"

#include "followup/screens/U_Propostas_Fornecedor.h"
#include "tests/portal/SupplierDetail.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"
#include "portal/SupplierAnswers.h"

#include <QApplication>
#include <QLabel>
#include <QtTest/QTest>

using namespace portaltest;

namespace {

void clickRow(ui::TableView* view, int row)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect cell = view->visualRect(view->model()->index(row, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
}

} // namespace

using ProposalsScreen = PortalFixture;

TEST_F(ProposalsScreen, theBuyerAcceptsOneAnswerAndRejectsTheOtherWithClicks)
{
    const portal::NewLink link = linkFor({11, 15});
    portal::LineAnswer dates;
    dates.idItem = itemOf(11);
    dates.kind = portal::LineAnswer::Kind::NewDates;
    dates.deliveries = {{QDate(2025, 6, 30), 3}};
    portal::LineAnswer confirmation;
    confirmation.idItem = itemOf(15);
    portal::recordAnswers(link.token, {dates, confirmation});

    SupplierDetail screens(QStringLiteral("105"));
    TF_Detalhe_Follow_up* detail = screens.detail;
    detail->show();
    EXPECT_EQ(detail->B_Propostas->text(), QStringLiteral("Propostas (2)"));

    ui::ScriptedMessages messages;
    messages.answer(ui::Button::Yes).answer(ui::Button::Yes);
    QString shownAnswer;
    testsupport::ModalDriver driver({[&](QWidget* w) {
        auto* d = qobject_cast<TF_Propostas_Fornecedor*>(w);
        ASSERT_NE(d, nullptr);
        db::Query& q = d->Q_Propostas;
        ASSERT_EQ(q.recordCount(), 2);
        // Newest first: the confirmation of 2025/15, then the dates of 2025/11.
        clickRow(d->cxGridPropostasView, 1);
        EXPECT_EQ(q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), QStringLiteral("2025/11"));
        shownAnswer = d->lblResposta->text();
        QTest::mouseClick(d->B_Aceitar, Qt::LeftButton);
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), QStringLiteral("2025/15"));
        QTest::mouseClick(d->B_Recusar, Qt::LeftButton);
        EXPECT_TRUE(q.isEmpty());
        EXPECT_FALSE(d->B_Aceitar->isEnabled());
        QTest::mouseClick(d->B_Sair, Qt::LeftButton);
    }});
    QTest::mouseClick(detail->B_Propostas, Qt::LeftButton);
    EXPECT_EQ(driver.left(), 0);
    EXPECT_EQ(messages.pendingAnswers(), 0);
    EXPECT_EQ(shownAnswer, QStringLiteral("Resposta: 30/06/2025 (3)"));

    EXPECT_EQ(proposalsOf(itemOf(11)), QStringList{QStringLiteral("A|N")});
    EXPECT_EQ(proposalsOf(itemOf(15)), QStringList{QStringLiteral("R|C")});
    EXPECT_EQ(detail->B_Propostas->text(), QStringLiteral("Propostas"));
    db::Query& list = detail->Q_Fornecedor;
    ASSERT_TRUE(list.locate({QStringLiteral("NUMERO_ORDEM_COMPRA")}, {11}));
    EXPECT_EQ(list.fieldByName(QStringLiteral("PREVISAO_ENTREGA")).asDateTime().date(), QDate(2025, 6, 30));
}
