// Links to the supplier's page and the answers recorded through them, in the process, on the fixture's
// database: what a link holds, every refusal of an answer (with nothing written), and the buyer's decision.
#include "tests/portal/PortalFixture.h"

#include "followup/data/SupplierProposals.h"
#include "host/data/OrderAccess.h"
#include "portal/SupplierAnswers.h"

#include <functional>

using namespace portaltest;
using portal::LineAnswer;

namespace {

LineAnswer newDates(double item, QList<portal::ProposedDelivery> deliveries, const QString& comment = {})
{
    LineAnswer a;
    a.idItem = item;
    a.kind = LineAnswer::Kind::NewDates;
    a.deliveries = std::move(deliveries);
    a.comment = comment;
    return a;
}

LineAnswer confirm(double item)
{
    LineAnswer a;
    a.idItem = item;
    return a;
}

const QDate kToday = followuptest::kToday;

} // namespace

using SupplierLinks = PortalFixture;

TEST_F(SupplierLinks, aLinkHoldsOnlyItsMessagesPendingLinesAndNeverTheToken)
{
    // 10 has one pending item of two, 11 one, 13 is written off and 14 fully received.
    const portal::NewLink link = linkFor({10, 11, 13, 14});
    EXPECT_TRUE(portal::wellFormedToken(link.token));
    EXPECT_EQ(link.url, kPublicUrl + QStringLiteral("/r/") + link.token);
    EXPECT_EQ(link.expires, kToday.addDays(30));
    EXPECT_FALSE(dump().contains(link.token));
    EXPECT_EQ(text(QStringLiteral("SELECT HASH_TOKEN FROM ORVIK_MAT__LINK_FORNECEDOR")), portal::tokenHash(link.token));

    const portal::LinkInfo info = portal::findLink(link.token);
    EXPECT_EQ(info.state, portal::LinkState::Valid);
    EXPECT_EQ(info.supplierName, QStringLiteral("Epsilon"));
    QStringList lines;
    for (const portal::LinkLine& l : portal::linkLines(info.id))
        lines << l.order + QLatin1Char(' ') + l.materialName + QLatin1Char(' ') + portal::quantityText(l.pending);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2025/10 Porca 5"), QStringLiteral("2025/11 Parafuso 3")}));
    EXPECT_TRUE(portal::linkParagraph(link).contains(link.url));

    // The company's validity; no link at all when nothing is pending or the portal has no address.
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DIAS_VALIDADE_LINK_FORNECEDOR) VALUES (1, 5)"));
    EXPECT_EQ(linkFor({11}).expires, kToday.addDays(5));
    EXPECT_FALSE(portal::createLink(1, 105, {{2025, 14}}, portal::Origin::PendingOrders));
    exec(QStringLiteral("UPDATE ORVIK__CONFIG_ORVIK SET URL_PORTAL_FORNECEDOR = NULL"));
    EXPECT_FALSE(portal::createLink(1, 105, {{2025, 11}}, portal::Origin::PendingOrders));
}

TEST_F(SupplierLinks, onlyHttpsOrThisMachineServesThePortal)
{
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://fornecedores.exemplo.com.br", true},   {"https://exemplo.com.br/portal", true},
        {"http://127.0.0.1:8080", true},                 {"http://exemplo.com.br", false},
        {"https://exemplo.com.br/?x=1", false},          {"https://usuario:senha@exemplo.com.br", false},
        {"ftp://exemplo.com.br", false},                 {"exemplo.com.br", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portal::publicUrlProblem(QString::fromLatin1(c.url)).isEmpty(), c.accepted) << c.url;
}

using SupplierAnswers = PortalFixture;

TEST_F(SupplierAnswers, everyRefusalLeavesTheDatabaseAsItWas)
{
    const portal::NewLink link = linkFor({11, 10});
    const portal::NewLink other = linkFor({15});
    const double item = itemOf(11);   // 3 pending
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__LINK_FORNECEDOR (ID_LINK_FORNECEDOR, HASH_TOKEN, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                        " ORIGEM, DATA_CRIACAO, DATA_EXPIRACAO) VALUES (90, 'x', 1, 105, 'P', %1, %2)")
             .arg(day(2025, 5, 1))
             .arg(day(2025, 6, 1)));
    const QDate tomorrow = kToday.addDays(1);
    struct Case {
        const char* name;
        std::function<QList<LineAnswer>()> answers;
        const char* refusal;
        std::function<void()> before = {};
        QString token = {};
    };
    const Case cases[] = {
        {"past date", [&] { return QList{newDates(item, {{kToday.addDays(-1), 1}})}; }, "já passou"},
        {"far date", [&] { return QList{newDates(item, {{kToday.addDays(portal::kMaxDaysAhead + 1), 1}})}; }, "longe demais"},
        {"more than pending", [&] { return QList{newDates(item, {{tomorrow, 2}, {tomorrow.addDays(5), 1.5}})}; }, "somam mais"},
        {"zero quantity", [&] { return QList{newDates(item, {{tomorrow, 0}})}; }, "maiores que zero"},
        {"five decimals", [&] { return QList{newDates(item, {{tomorrow, 1.00001}})}; }, "quatro casas"},
        {"five dates", [&] { return QList{newDates(item, {{tomorrow, 0.1}, {tomorrow, 0.1}, {tomorrow, 0.1}, {tomorrow, 0.1}, {tomorrow, 0.1}})}; },
         "no máximo 4"},
        {"no date", [&] { return QList{newDates(item, {})}; }, "ao menos uma"},
        {"line of another link", [&] { return QList{confirm(itemOf(15))}; }, "não faz parte"},
        {"line of another supplier", [&] { return QList{confirm(itemOf(1))}; }, "não faz parte"},
        {"line no longer pending", [&] { return QList{confirm(item)}; }, "não está mais pendente",
         [&] { exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA SET QUANTIDADE_RECEBIDA = QUANTIDADE WHERE ID_ITEM_COMPRA = %1").arg(qint64(item))); }},
        {"one line twice", [&] { return QList{confirm(item), confirm(item)}; }, "mais de uma vez"},
        {"control character", [&] { return QList{newDates(item, {{tomorrow, 1}}, QStringLiteral("ok\x1b[2J"))}; }, "controle"},
        {"long comment", [&] { return QList{newDates(item, {{tomorrow, 1}}, QString(portal::kMaxCommentLength + 1, u'a'))}; }, "passa de"},
        {"nothing answered", [&] { return QList<LineAnswer>{}; }, "Nenhuma linha"},
        {"revoked link", [&] { return QList{confirm(item)}; }, "não está mais válido", [&] { portal::revokeLink(portal::findLink(link.token).id); }},
        {"expired link", [&] { return QList{confirm(item)}; }, "não está mais válido",
         [&] { exec(QStringLiteral("UPDATE ORVIK_MAT__LINK_FORNECEDOR SET DATA_EXPIRACAO = %1").arg(day(2025, 6, 15))); }},
        {"unknown token", [&] { return QList{confirm(item)}; }, "não encontrado", {}, QString(43, u'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        const QString before = writtenState();
        try {
            portal::recordAnswers(c.token.isEmpty() ? link.token : c.token, c.answers());
            ADD_FAILURE() << "accepted";
        } catch (const portal::AnswerRefused& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
        }
        EXPECT_EQ(writtenState(), before);
        if (c.before)   // each case that changed the fixture puts it back
            exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA SET QUANTIDADE_RECEBIDA = 1 WHERE ID_ITEM_COMPRA = %1;"
                                "UPDATE ORVIK_MAT__LINK_FORNECEDOR SET DATA_REVOGACAO = NULL, DATA_EXPIRACAO = %2")
                     .arg(qint64(item))
                     .arg(day(2025, 7, 16)));
    }
    EXPECT_EQ(portal::findLink(other.token).state, portal::LinkState::Valid);
}

TEST_F(SupplierAnswers, aSplitMayTakeThePendingExactlyAndALaterAnswerReplacesIt)
{
    const portal::NewLink link = linkFor({11});
    const double item = itemOf(11);
    portal::recordAnswers(link.token, {newDates(item, {{kToday, 1.5}, {kToday.addDays(10), 1.5}}, QStringLiteral("dois lotes"))});
    EXPECT_EQ(proposalsOf(item), QStringList{QStringLiteral("P|N")});
    EXPECT_EQ(rows(QStringLiteral("SELECT SEQUENCIA, CAST(DATA_ENTREGA AS INTEGER), QUANTIDADE FROM ORVIK_MAT__PROPOSTA_ENTREGA_DATA ORDER BY SEQUENCIA")),
              (QStringList{QStringLiteral("1|%1|1.5").arg(day(2025, 6, 15)), QStringLiteral("2|%1|1.5").arg(day(2025, 6, 25))}));
    portal::recordAnswers(link.token, {confirm(item)});
    EXPECT_EQ(proposalsOf(item), (QStringList{QStringLiteral("S|N"), QStringLiteral("P|C")}));
    const QList<portal::LinkLine> lines = portal::linkLines(portal::findLink(link.token).id);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].answerState, QLatin1Char('P'));
    EXPECT_EQ(lines[0].answerKind, QLatin1Char('C'));
}

TEST_F(SupplierAnswers, formTextsAreReadTheBrazilianWay)
{
    EXPECT_EQ(portal::parseAnswerQuantity(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(portal::parseAnswerQuantity(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_EQ(portal::parseAnswerQuantity(QStringLiteral("1.234")), 1234.0);
    EXPECT_EQ(portal::parseAnswerQuantity(QStringLiteral("2.5")), 2.5);
    for (const char* bad : {"", "-1", "1,2,3", "1e3", "abc", "12.34.5"})
        EXPECT_FALSE(portal::parseAnswerQuantity(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(portal::parseAnswerDate(QStringLiteral("30/06/2025")), QDate(2025, 6, 30));
    EXPECT_EQ(portal::parseAnswerDate(QStringLiteral("2025-06-30")), QDate(2025, 6, 30));
    EXPECT_FALSE(portal::parseAnswerDate(QStringLiteral("31/02/2025")));
}

class SupplierProposals : public PortalFixture {
protected:
    double answer(int number, const LineAnswer& a, double supplier = 105, double company = 1)
    {
        const portal::NewLink link = linkFor({number}, supplier, company);
        return portal::recordAnswers(link.token, {a}).value(0);
    }
};

TEST_F(SupplierProposals, acceptingWritesTheDatesAsFutureDeliveriesAndTheExpectedDateAndNotesIt)
{
    const double item = itemOf(11);
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA VALUES (500, %1, 4, %2)").arg(qint64(item)).arg(day(2025, 6, 20)));
    const double id = answer(11, newDates(item, {{QDate(2025, 6, 30), 2}, {QDate(2025, 6, 20), 1}}, QStringLiteral("parcial")));
    followup::acceptProposal(id);
    EXPECT_EQ(deliveriesOf(item), (QStringList{QStringLiteral("%1|1.0").arg(day(2025, 6, 20)), QStringLiteral("%1|2.0").arg(day(2025, 6, 30))}));
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(PREVISAO_ENTREGA AS INTEGER) FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 11")),
              QString::number(day(2025, 6, 30)));
    EXPECT_EQ(firstRow(QStringLiteral("SELECT SITUACAO, USUARIO_DECISAO FROM ORVIK_MAT__PROPOSTA_ENTREGA"), u'|'), QStringLiteral("A|COMPRADOR"));
    EXPECT_EQ(text(QStringLiteral("SELECT OBSERVACAO_FOLLOWUP FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 11")),
              QStringLiteral("15/06/2025: resposta do fornecedor aceita (Parafuso: 30/06/2025 (2), 20/06/2025 (1)) - \"parcial\""));
    EXPECT_TRUE(followup::ordersWithWaitingProposals(105).isEmpty());
}

TEST_F(SupplierProposals, aDecisionIsRefusedWhenItNoLongerHoldsAndWritesNothing)
{
    const double item = itemOf(11);
    struct Case {
        const char* name;
        std::function<double()> prepare;
        std::function<void(double)> decide;
        const char* refusal;
    };
    const Case cases[] = {
        {"decided already", [&] { const double id = answer(11, confirm(item)); followup::rejectProposal(id); return id; },
         followup::acceptProposal, "já foi recusada"},
        {"replaced", [&] { const double id = answer(11, confirm(item)); answer(11, confirm(item)); return id; },
         followup::rejectProposal, "substituída"},
        {"received since", [&] {
             const double id = answer(11, newDates(item, {{QDate(2025, 7, 1), 3}}));
             exec(QStringLiteral("UPDATE ORVIK_MAT__ITEM_COMPRA SET QUANTIDADE_RECEBIDA = 2 WHERE ID_ITEM_COMPRA = %1").arg(qint64(item)));
             return id; },
         followup::acceptProposal, "passa do que está pendente"},
        {"date passed since", [&] {
             const double id = answer(11, newDates(item, {{QDate(2025, 6, 16), 1}}));
             db_->close();
             db_->setParams(QStringList(connectionParams(QStringLiteral("COMPRADOR"), false)) << QStringLiteral("PINNED CLOCK=20/06/2025 12:00:00"));
             db_->open();
             return id; },
         followup::acceptProposal, "já passou"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double id = c.prepare();
        const QString before = writtenState();
        try {
            c.decide(id);
            ADD_FAILURE() << "decided";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
        }
        EXPECT_EQ(writtenState(), before);
    }
}

TEST_F(SupplierProposals, aBuyerDecidesOnlyForHisCompaniesAndMayRejectWithoutTouchingTheDates)
{
    const double item = itemOf(4);   // supplier 102, company 3
    const double id = answer(4, newDates(item, {{QDate(2025, 7, 1), 1}}), 102, 3);
    open(QStringLiteral("LIMITADO"));
    const QString before = writtenState();
    // The file refuses by the one rights rule; the server does not even show him another company's proposal.
    for (auto decide : {followup::acceptProposal, followup::rejectProposal}) {
        try {
            decide(id);
            ADD_FAILURE() << "decided";
        } catch (const host::OrderAccessDenied&) {
            EXPECT_FALSE(onServer());
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(onServer() && e.message().contains(QStringLiteral("não encontrada"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(writtenState(), before);
    open(QStringLiteral("COMPRADOR"));
    followup::rejectProposal(id);
    EXPECT_EQ(proposalsOf(item), QStringList{QStringLiteral("R|N")});
    EXPECT_TRUE(deliveriesOf(item).isEmpty());
    EXPECT_TRUE(text(QStringLiteral("SELECT OBSERVACAO_FOLLOWUP FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 4"))
                    .contains(QStringLiteral("recusada")));
}

TEST_F(SupplierProposals, aCompanyMayAcceptConfirmationsByItself)
{
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__PARAMETRO_MATERIAIS (CODIGO_EMPRESA, ACEITA_CONFIRMACAO_FORNECEDOR) VALUES (1, 1)"));
    const portal::NewLink link = linkFor({11, 15});
    portal::recordAnswers(link.token, {confirm(itemOf(11)), newDates(itemOf(15), {{QDate(2025, 7, 1), 1}})},
                          followup::acceptConfirmationIfAllowed);
    EXPECT_EQ(proposalsOf(itemOf(11)), QStringList{QStringLiteral("A|C")});
    EXPECT_EQ(proposalsOf(itemOf(15)), QStringList{QStringLiteral("P|N")});
    EXPECT_TRUE(text(QStringLiteral("SELECT OBSERVACAO_FOLLOWUP FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 11"))
                    .contains(QStringLiteral("aceita automaticamente")));
    EXPECT_EQ(followup::ordersWithWaitingProposals(105), QSet<QString>{QStringLiteral("2025/15")});
}

TEST_F(SupplierLinks, aReminderLinksExactlyItsLinesOfTheSupplier)
{
    // Order 10's received item, order 1's line of supplier 100 and a repeated line are left out.
    const double porca = itemOf(10), parafuso = text(QStringLiteral("SELECT MIN(ID_ITEM_COMPRA) FROM ORVIK_MAT__ITEM_COMPRA"
                                                                     " WHERE NUMERO_ORDEM_COMPRA = 10")).toDouble();
    const std::optional<portal::NewLink> link =
        portal::createLinkForLines(1, 105, {porca, parafuso, itemOf(1), porca}, portal::Origin::Reminder);
    ASSERT_TRUE(link);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT__LINK_FORNECEDOR_ITEM")), QStringList{QString::number(qint64(porca))});
    EXPECT_EQ(text(QStringLiteral("SELECT ORIGEM FROM ORVIK_MAT__LINK_FORNECEDOR")), QStringLiteral("L"));
}
