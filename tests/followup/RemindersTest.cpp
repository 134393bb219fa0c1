// Reminders to late suppliers: which line is due for which level on a given day, one message per supplier and
// level, and what a send leaves behind: the messages read back from a real SMTP server and from the outbox,
// the PDF read back, the history, the orders' notes and the detail's last reminder. On the file and on the
// server alike.
#include "PdfText.h"
#include "ReminderFixture.h"
#include "SmtpPeer.h"

#include "followup/data/FollowUpStatements.h"
#include "followup/data/Reminders.h"
#include "notify/data/Outbox.h"
#include "platform/db/Query.h"
#include "platform/mail/Options.h"
#include "portal/SupplierLinks.h"

using namespace followuptest;
using namespace smtptest;

namespace {

// Handed to the functions under test as an argument, so results don't depend on the real clock.
// Noon also makes the stored time exactly half a day past the date.
const QDateTime kNow(QDate(2025, 6, 15), QTime(12, 0));

// "company/supplier/level: items" of each message.
QStringList summary(const QList<followup::ReminderMessage>& messages)
{
    // Keeps the order of messages and of items as delivered, so comparing summaries checks the
    // sorting as well as the grouping.
    QStringList out;
    for (const followup::ReminderMessage& m : messages) {
        QStringList items;
        for (qint64 item : followup::messageLines(m).items)
            items << QString::number(item);
        out << QStringLiteral("%1/%2/%3: %4").arg(qint64(m.company)).arg(qint64(m.supplier)).arg(m.level).arg(items.join(u','));
    }
    return out;
}

class Reminders : public ReminderFixture {
protected:
    int dueLevel(qint64 item, const QDate& today)
    {
        // Asks for the due messages of all companies and returns the level of the first that holds
        // the item, or 0 when none does.
        for (const followup::ReminderMessage& m : followup::dueReminders({}, today))
            for (const followup::ReminderLine& l : m.lines)
                if (l.item == item)
                    return m.level;
        return 0;
    }
};

TEST_F(Reminders, eachLineIsDueForItsNextLevelOnlyWhenTheRulesSaySo)
{
    // A level falls due when its days after the expected date and the company's interval since the
    // previous level have both passed. Item 1006, expected on 20/06 with level 1 at -3, starts on
    // 17/06. Item 1011 had level 1 on 13/06, so with 3 days level 2 waits until 16/06. For item
    // 1013 both limits of level 3 meet on 08/06: 01/06 plus 7 and 05/06 plus 3. A reservation
    // holds a line like a sent reminder, while a failed attempt doesn't.
    const struct {
        const char* what;
        qint64 item;
        QDate today;
        int level;   // 0: not due
    } cases[] = {
        {"partly received: what is missing is late", 1001, {2025, 6, 15}, 1},
        {"fully received", 1002, {2025, 6, 30}, 0},
        {"item not approved", 1003, {2025, 6, 15}, 0},
        {"order written off", 1004, {2025, 6, 15}, 0},
        {"order not sent", 1005, {2025, 6, 15}, 0},
        {"four days before the date, level 1 is three before", 1006, {2025, 6, 16}, 0},
        {"three days before the date", 1006, {2025, 6, 17}, 1},
        {"two days before the date", 1007, {2025, 6, 15}, 1},
        {"received 2 of a first delivery of 3: that delivery's date counts", 1008, {2025, 6, 15}, 1},
        {"received the first delivery whole: the next one's date counts", 1009, {2025, 6, 15}, 0},
        {"three days before the next delivery", 1009, {2025, 6, 27}, 1},
        {"no expected date at all", 1010, {2025, 12, 31}, 0},
        {"level 1 two days ago: the interval of 3 days has not passed", 1011, {2025, 6, 15}, 0},
        {"level 1 three days ago", 1011, {2025, 6, 16}, 2},
        {"level 1 three days ago, on another line", 1012, {2025, 6, 15}, 2},
        {"level 2 sent, six days late: level 3 waits for seven", 1013, {2025, 6, 7}, 0},
        {"level 2 sent, seven days late", 1013, {2025, 6, 8}, 3},
        {"every level sent", 1014, {2025, 12, 31}, 0},
        {"the only attempt failed: level 1 again", 1015, {2025, 6, 15}, 1},
        {"level 1 being sent by another run", 1016, {2025, 6, 15}, 0},
        {"company without levels", 1019, {2025, 6, 15}, 0},
    };
    // The cases jump back and forth in time, which works because finding what is due changes
    // nothing in the database.
    for (const auto& c : cases)
        EXPECT_EQ(dueLevel(c.item, c.today), c.level) << c.what << " (" << c.item << ")";
}

TEST_F(Reminders, oneMessagePerCompanySupplierAndLevelWithTheCompanysInterval)
{
    // Levels are taken one step at a time: 1008 is ten days late on 15/06, past the 7 days of
    // level 3, yet it starts at level 1 because nothing was sent for it.
    EXPECT_EQ(summary(followup::dueReminders({}, kNow.date())),
              (QStringList{"1/200/1: 1001,1007,1008,1015", "1/200/2: 1012", "1/200/3: 1013", "1/201/1: 1017", "2/202/1: 1018"}));
    // The filter holds company and supplier; a 0, as in the next call, leaves that part open.
    EXPECT_EQ(summary(followup::dueReminders({1, 201}, kNow.date())), QStringList{"1/201/1: 1017"});
    EXPECT_EQ(summary(followup::dueReminders({2, 0}, kNow.date())), QStringList{"2/202/1: 1018"});

    // With no interval between levels, the line that had level 1 two days ago is due for level 2.
    exec(QStringLiteral("INSERT INTO ORVIK_MAT__PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DIAS_INTERVALO_LEMBRETE) VALUES (1, 0)"));
    // Index 1 is the level 2 message, after the one for level 1, and value() gives an empty string
    // if it is missing. An interval of 0 has to be taken as it stands; the default of 3 is for a
    // company without a setting, and it would keep 1011 out.
    EXPECT_EQ(summary(followup::dueReminders({1, 200}, kNow.date())).value(1), QStringLiteral("1/200/2: 1011,1012"));

    // A user of company 2 only never sees company 1's lines.
    open(QStringLiteral("SO_BETA"));
    EXPECT_EQ(summary(followup::dueReminders({}, kNow.date())), QStringList{"2/202/1: 1018"});
}

TEST_F(Reminders, aRunThatStoppedHalfwayHoldsItsLinesOnlyForAWhile)
{
    // Reservation 7 was made about 14 minutes before kNow, too recent to be released. An hour
    // later it is about 74 minutes old and goes, so the time limit lies between the two.
    EXPECT_EQ(followup::releaseStaleReminders(kNow), 0);
    EXPECT_EQ(dueLevel(1016, kNow.date()), 0);
    EXPECT_EQ(followup::releaseStaleReminders(kNow.addSecs(3600)), 1);
    // Once released, the line is due at level 1 again, since that level was reserved but not sent.
    EXPECT_EQ(dueLevel(1016, kNow.date()), 1);
    // The reservation isn't deleted: it stays in the history as failed, with the reason.
    EXPECT_EQ(rows("SELECT SITUACAO || '|' || ERRO FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP WHERE ID_LEMBRETE_FOLLOW_UP = 7"),
              QStringList{"X|Envio interrompido: a reserva expirou."});
}

class ReminderSending : public Reminders {
protected:
    void SetUp() override
    {
        Reminders::SetUp();
        SmtpPeer::Config c;
        // Refuses supplier 201's address while suppliers 200 and 202 go through.
        c.refuse = QStringLiteral("recusa");
        ASSERT_TRUE(peer_.start(c));
        mailTo(peer_.port());
        mail::Options o;
        o.connectTimeoutSeconds = 5;
        o.timeoutSeconds = 10;
        // These options are set for the whole test process, not for this fixture, which is why
        // TearDown puts the defaults back; later tests would otherwise run with the short
        // timeouts.
        mail::setOptions(o);
    }
    void TearDown() override
    {
        mail::setOptions(mail::Options{});
        Reminders::TearDown();
    }
    // Searches by the start of the subject and returns nullptr when nothing matches. The pointer
    // leads into received_, so it is good until that list is assigned again.
    const Received* messageTo(const QString& subjectStart)
    {
        for (const Received& r : received_)
            if (r.subject.startsWith(subjectStart))
                return &r;
        return nullptr;
    }

    SmtpPeer peer_;
    // A copy taken by the test from peer_.messages(). It doesn't follow the peer, so it has to be
    // fetched again after further sends.
    QList<Received> received_;
};

TEST_F(ReminderSending, mailsAndQueuesExactlyTheDueLinesAndRecordsThem)
{
    QStringList outcomes;
    for (const followup::ReminderMessage& m : followup::dueReminders({}, kNow.date())) {
        // Sends one message and reports its outcome instead of stopping the loop, so a refusal for
        // supplier 201 doesn't keep supplier 202's message back.
        const followup::ReminderOutcome o = followup::sendReminder(m, kNow);
        outcomes << QStringLiteral("%1/%2:%3 %4").arg(qint64(m.supplier)).arg(m.level).arg(int(o.kind)).arg(o.recipients);
    }
    // Mailed (0) through company 1's server, the refused address failed (3), company 2 queued (1).
    EXPECT_EQ(outcomes, (QStringList{"200/1:0 vendas@fornecedora.com.br", "200/2:0 vendas@fornecedora.com.br;compras@alfa.com.br",
                                     "200/3:0 vendas@fornecedora.com.br;compras@alfa.com.br;gerente@alfa.com.br",
                                     "201/1:3 recusa@fornecedorb.com.br", "202/1:1 compras@fornecedorc.com.br;gerente@beta.com.br"}));
    received_ = peer_.messages();
    // Supplier 200's three levels. The refused message isn't kept by the peer, and company 2's is
    // still waiting in the outbox.
    ASSERT_EQ(received_.size(), 3);

    // Level 1: tags replaced, the lines listed, the report of exactly those lines.
    const Received* first = messageTo(QStringLiteral("Entrega prevista - Alfa"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mailFrom, QStringLiteral("compras@alfa.com.br"));
    EXPECT_EQ(first->rcptTos, QStringList{"vendas@fornecedora.com.br"});
    EXPECT_TRUE(first->body.startsWith(QStringLiteral("Prezado Fornecedora A, vencem em breve:"))) << first->body.toStdString();
    for (const char* line : {"Ordem 2025/101 (documento D101) - Parafuso: pendente 6,00 UN, previsão de entrega 10/06/2025",
                             "Ordem 2025/105 (documento D105) - Parafuso: pendente 1,00 UN, previsão de entrega 17/06/2025",
                             "Ordem 2025/106 (documento D106) - Parafuso: pendente 8,00 UN, previsão de entrega 05/06/2025",
                             "Ordem 2025/108 (documento D108) - Parafuso: pendente 5,00 UN, previsão de entrega 01/06/2025"})
        EXPECT_TRUE(first->body.contains(QString::fromUtf8(line))) << line << "\n" << first->body.toStdString();
    // This text stands after the list tag in the level's message, so it shows that the list is put
    // in the tag's place, with what follows kept.
    EXPECT_TRUE(first->body.trimmed().endsWith(QStringLiteral("Compras compras@alfa.com.br")));
    ASSERT_EQ(first->attachments.size(), 1);
    EXPECT_EQ(first->attachments[0].name, QStringLiteral("PENDENCIAS.PDF"));
    const QString pdf = pdfText(first->attachments[0].content, dir_.path());
    EXPECT_TRUE(pdf.contains(QStringLiteral("Relação de Entregas Pendentes")));
    for (const char* order : {"2025/101", "2025/105", "2025/106", "2025/108"})
        EXPECT_TRUE(pdf.contains(QLatin1String(order))) << order;
    // Order 2025/104 isn't due yet and 2025/102 was written off. Porca and Rebite are other items
    // of orders 101 and 106, which are in the report, so it must pick single items and not whole
    // orders.
    for (const char* absent : {"2025/104", "2025/102", "Porca", "Rebite"})
        EXPECT_FALSE(pdf.contains(QLatin1String(absent))) << absent;
    // Takes the last total, the one for the whole report, and evens out the blanks left by the
    // text extraction.
    EXPECT_TRUE(pdf.mid(pdf.lastIndexOf(QStringLiteral("Total:"))).simplified().startsWith(
        QStringLiteral("Total: O.C.: 4 Itens Comprados: 4 Itens Pendentes: 4")))
        << pdf.toStdString();

    // Levels 2 and 3: their copies; a message without the list tag gets the list at its end.
    const Received* second = messageTo(QStringLiteral("Atraso nível 2 - ordens 2025/108"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->cc, QStringLiteral("compras@alfa.com.br"));
    EXPECT_TRUE(second->body.startsWith(QStringLiteral("Itens em atraso (anexo PENDENCIAS.PDF).")));
    EXPECT_TRUE(second->body.contains(QStringLiteral("Ordem 2025/108 (documento D108) - Parafuso: pendente 2,00 UN")));
    const Received* third = messageTo(QStringLiteral("Segundo aviso"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->rcptTos, (QStringList{"vendas@fornecedora.com.br", "compras@alfa.com.br", "gerente@alfa.com.br"}));
    // The level 3 text writes the list tag in lower case; the list has to be in the body all the
    // same.
    EXPECT_TRUE(third->body.contains(QStringLiteral("pendente 3,00 UN")));

    // The history: what went, when, to whom, with the message id the server saw; the failed one kept apart.
    const QStringList history = rows(QStringLiteral(
        "SELECT L.CODIGO_FORNECEDOR, L.NIVEL, L.SITUACAO, L.DATA_ENVIO, L.USUARIO,"
        " (SELECT COUNT(*) FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM LI WHERE LI.ID_LEMBRETE_FOLLOW_UP = L.ID_LEMBRETE_FOLLOW_UP AND LI.ATIVO = 1)"
        " FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP L WHERE L.ID_LEMBRETE_FOLLOW_UP > 7 ORDER BY L.ID_LEMBRETE_FOLLOW_UP"));
    const QString sent = QString::number(day(2025, 6, 15) + 0.5);
    EXPECT_EQ(history, (QStringList{"200|1|E|" + sent + "|COMPRADOR|4", "200|2|E|" + sent + "|COMPRADOR|1",
                                    "200|3|E|" + sent + "|COMPRADOR|1", "201|1|X||COMPRADOR|0", "202|1|F|" + sent + "|COMPRADOR|1"}));
    // The first reminder after the seeded sequence value of 7, which is supplier 200's level 1.
    const QString messageId = text(QStringLiteral("SELECT ID_MENSAGEM FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP WHERE ID_LEMBRETE_FOLLOW_UP = 8"));
    ASSERT_FALSE(messageId.isEmpty());
    EXPECT_TRUE(first->raw.contains(("Message-ID: <" + messageId + ">").toUtf8()));
    EXPECT_TRUE(text(QStringLiteral("SELECT ERRO FROM ORVIK_MAT__LEMBRETE_FOLLOW_UP WHERE CODIGO_FORNECEDOR = 201"))
                    .contains(QStringLiteral("Problema no envio do E-mail")));

    // The order's observation notes each reminder; the detail shows each order's last one.
    EXPECT_EQ(text(QStringLiteral("SELECT OBSERVACAO_FOLLOWUP FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 101")),
              QStringLiteral("15/06/2025 12:00 - Lembrete nível 1 enviado por e-mail a vendas@fornecedora.com.br: 1 item(ns) pendente(s)."));
    // One note for each message that touched the order: level 1 for item 1015, level 2 for 1012
    // and level 3 for 1013.
    EXPECT_EQ(text(QStringLiteral("SELECT OBSERVACAO_FOLLOWUP FROM ORVIK_MAT__ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA = 108"))
                  .split(u'\n').size(), 3);
    db::Query list;
    followup::prepareSupplierOrders(list);
    followup::DetailFilter filter;
    filter.supplier = 200;
    filter.from = QDate(2025, 1, 1);
    filter.to = kNow.date();
    followup::bindSupplierOrders(list, filter);
    list.open();
    // Applied after open() and before the loop, because displayText() below is compared in its
    // formatted form.
    followup::setOrderListFormats(list);
    QStringList last;
    for (; !list.eof(); list.next())
        last << list.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString() + QLatin1Char(' ') +
                    list.fieldByName(QStringLiteral("NIVEL_LEMBRETE")).displayText() + QLatin1Char(' ') +
                    list.fieldByName(QStringLiteral("DATA_LEMBRETE")).displayText();
    last.sort();
    // The list shows one reminder per order: 108 had three on the same day and shows the highest
    // level. Orders without a reminder give two empty texts, hence the trailing blanks, and orders
    // 102, written off, and 103, not sent, aren't listed.
    EXPECT_EQ(last, (QStringList{"2025/101 1 15/06/2025", "2025/104  ", "2025/105 1 15/06/2025", "2025/106 1 15/06/2025",
                                 "2025/107  ", "2025/108 3 15/06/2025"}));

    // Queued for company 2 with the copy, the PDF attached; the outbox delivers it.
    EXPECT_EQ(rows(QStringLiteral("SELECT N.DESTINATARIO || '|' || N.ASSUNTO || '|' || A.NOME_ARQUIVO FROM ORVIK__NOTIFICACAO N"
                                  " JOIN ORVIK__NOTIFICACAO_ANEXO A ON A.ID_NOTIFICACAO = N.ID_NOTIFICACAO"
                                  " JOIN ORVIK_MAT__LEMBRETE_FOLLOW_UP L ON L.ID_NOTIFICACAO = N.ID_NOTIFICACAO")),
              QStringList{"compras@fornecedorc.com.br;gerente@beta.com.br|Atraso - Beta|PENDENCIAS.PDF"});
    EXPECT_EQ(notify::sendQueued({}).sent, 1);
    // Fetched again to see the message just delivered. From here on first, second and third no
    // longer point to valid entries.
    received_ = peer_.messages();
    const Received* queued = messageTo(QStringLiteral("Atraso - Beta"));
    ASSERT_NE(queued, nullptr);
    // The outbox row holds both addresses in one text joined by a semicolon; the delivery has to
    // split them into two recipients.
    EXPECT_EQ(queued->rcptTos, (QStringList{"compras@fornecedorc.com.br", "gerente@beta.com.br"}));
    EXPECT_TRUE(queued->body.contains(QStringLiteral("Prezado Fornecedora C: Ordem 2025/301 (documento D301) - Parafuso: pendente 5,00 UN")));
    EXPECT_TRUE(pdfText(queued->attachments.value(0).content, dir_.path()).contains(QStringLiteral("2025/301")));

    // The same day again: only the refused line is due, nothing else goes twice.
    EXPECT_EQ(summary(followup::dueReminders({}, kNow.date())), QStringList{"1/201/1: 1017"});
    // What the supplier's page will link to: the recorded lines of a reminder, by its id.
    const followup::MessageLines lines = followup::reminderLines(8);
    EXPECT_EQ(lines.supplier, 200);
    EXPECT_EQ(lines.level, 1);
    // Read from the recorded rows of the reminder, so the answer stands although these lines are
    // no longer due today.
    EXPECT_EQ(lines.items, (QList<qint64>{1001, 1007, 1008, 1015}));
}

TEST_F(ReminderSending, nothingIsSentOrRecordedForAUserWithoutTheRightOrASupplierWithoutAddress)
{
    exec(QStringLiteral("UPDATE ORVIK_MAT__FORNECEDOR SET E_MAIL = NULL WHERE CODIGO_FORNECEDOR = 201;"
                        "DELETE FROM ORVIK_VEN__ENTIDADE_EMAIL WHERE ID_ENTIDADE = 52"));
    const QString before = dump();
    // All five messages are still listed, because the address is looked at when sending and not
    // when selecting. Hence index 3 is supplier 201 and index 4 supplier 202.
    const QList<followup::ReminderMessage> due = followup::dueReminders({}, kNow.date());
    EXPECT_EQ(followup::sendReminder(due[3], kNow).error,
              QStringLiteral("Fornecedor Fornecedora B, não possui e-mail, ele não receberá a ordem de compra!"));
    EXPECT_TRUE(followup::sendReminder(due[4], kNow).error.startsWith(QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s)")));
    open(QStringLiteral("ESTAGIARIO"));
    // This message was selected under the earlier user, so the refusal shows that the right is
    // checked again at the moment of sending.
    EXPECT_EQ(followup::sendReminder(due[0], kNow).error,
              QStringLiteral("O usuário ESTAGIARIO não tem permissão para registrar lembretes."));
    // Unlike a refusal by the mail server, which leaves a failed reminder in the history, these
    // refusals come before anything is reserved or written.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(peer_.messages().isEmpty());
}

} // namespace

// With the portal's address known, a reminder carries the supplier's link, and the link opens exactly the
// lines the reminder lists.
TEST_F(ReminderSending, aReminderCarriesTheSuppliersLinkToItsOwnLines)
{
    // The address the portal records when it starts.
    exec(QStringLiteral("INSERT INTO ORVIK__CONFIG_ORVIK (NOME_SISTEMA, URL_PORTAL_FORNECEDOR) VALUES ('ORVIK', 'https://portal.alfa.com.br')"));
    const QList<followup::ReminderMessage> due = followup::dueReminders({}, kNow.date());
    ASSERT_FALSE(due.isEmpty());
    const followup::ReminderMessage& m = due.first();
    ASSERT_EQ(qint64(m.supplier), 200);
    // Sending just this one message means that a single reminder link exists, so the query at the
    // end needs no link id.
    ASSERT_EQ(followup::sendReminder(m, kNow).kind, followup::ReminderOutcome::Kind::Mailed);
    received_ = peer_.messages();
    ASSERT_EQ(received_.size(), 1);
    const QString body = received_.first().body;
    const qsizetype at = body.indexOf(QStringLiteral("https://portal.alfa.com.br/"));
    ASSERT_NE(at, -1) << body.toStdString();
    // Cuts the address at the end of its line and trims it, which also drops a carriage return.
    // The part after the last slash is what findLink takes.
    const QString url = body.mid(at).section(QLatin1Char('\n'), 0, 0).trimmed();
    const portal::LinkInfo link = portal::findLink(url.section(QLatin1Char('/'), -1));
    EXPECT_EQ(link.state, portal::LinkState::Valid) << url.toStdString();
    EXPECT_EQ(qint64(link.supplier), 200);
    QStringList items;
    for (const followup::ReminderLine& l : m.lines)
        items << QString::number(l.item);
    // Sorted as text, while the query sorts by the column. Both agree as long as the ids have the
    // same number of digits, as 1001, 1007, 1008 and 1015 do.
    items.sort();
    EXPECT_EQ(rows(QStringLiteral("SELECT I.ID_ITEM_COMPRA FROM ORVIK_MAT__LINK_FORNECEDOR_ITEM I JOIN ORVIK_MAT__LINK_FORNECEDOR L"
                                  " ON L.ID_LINK_FORNECEDOR = I.ID_LINK_FORNECEDOR WHERE L.ORIGEM = 'L' ORDER BY 1")),
              items);
}
