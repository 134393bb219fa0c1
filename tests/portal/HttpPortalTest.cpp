// The running `followup-cli portal` over HTTP on 127.0.0.1: what a token opens and when it stops, every
// refusal of a post (with nothing written), the rate and size limits, the log, and answers to one line
// sent at once through two portals.
#include "tests/portal/PortalFixture.h"
#include "tests/portal/PortalProcess.h"

#include "apps/followup-cli/Command.h"
#include "portal/SupplierAnswers.h"

#include <thread>

using namespace portaltest;

namespace {

// Gives each test its own portal process on the fixture's database, so rate counters and log lines
// do not carry over from one test to the next.
class HttpPortal : public PortalFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the portal is started on its database. A failed
        // start is fatal here, and GoogleTest then skips the test body.
        PortalFixture::SetUp();
        ASSERT_TRUE(portal_.start(databaseName()));
    }
    void TearDown() override
    {
        // The portal stops before the base class takes down what it is still using.
        portal_.stop();
        PortalFixture::TearDown();
    }
    // Runs the buyer's command as a separate process on the same database, with its clock pinned
    // to the fixture's time. The subcommand must come first in args, because the database and user
    // options are appended after it.
    int cli(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLLOWUP_NOW"), QString::fromLatin1(kFixtureNow));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI), args + QStringList{"--db", databaseName(), "--user", "COMPRADOR"});
        p.waitForFinished(60000);
        return p.exitCode();
    }
    // An empty origin sends no Origin header at all, which differs from sending the literal text
    // null; the refusal cases below need both. The result tests false when no HTTP answer arrived.
    httplib::Result post(const QString& path, const std::string& body, const QString& origin)
    {
        httplib::Headers headers;
        if (!origin.isEmpty())
            headers.emplace("Origin", origin.toStdString());
        return portal_.client()->Post(path.toStdString().c_str(), headers, body, "application/x-www-form-urlencoded");
    }
    PortalProcess portal_;
};

} // namespace

TEST_F(HttpPortal, aTokenOpensOnlyItsOwnLinesUntilItExpiresOrIsRevoked)
{
    const portal::NewLink mine = linkFor({11});
    const portal::NewLink revoked = linkFor({15});
    const portal::NewLink expired = linkFor({10});
    EXPECT_TRUE(mine.url.startsWith(portal_.publicUrl()));
    linkFor({1}, 100);   // another supplier's message
    // The link is revoked through the buyer's command, so the portal, already running, must notice
    // a change made by another process.
    ASSERT_EQ(cli({"links", "--revoke", QString::number(qint64(portal::findLink(revoked.token).id))}), 0);
    // No command is used for expiry: the date is moved back to 15 June 2025 in the table, and the
    // page must then answer 410.
    exec(QStringLiteral("UPDATE ORVIK_MAT__LINK_FORNECEDOR SET DATA_EXPIRACAO = %1 WHERE ID_LINK_FORNECEDOR = %2")
             .arg(day(2025, 6, 15))
             .arg(qint64(portal::findLink(expired.token).id)));

    auto c = portal_.client();
    const httplib::Result page = c->Get(pathOf(mine.url).toStdString().c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const QString html = QString::fromStdString(page->body);
    EXPECT_TRUE(html.contains(QStringLiteral("O.C. 2025/11 (doc. 9011)")));
    // The first entry ends in a space and parenthesis because "O.C. 2025/1" alone is also the
    // start of 2025/11, which this page rightly shows.
    for (const char* other : {"O.C. 2025/1 (", "O.C. 2025/15", "O.C. 2025/10"})
        EXPECT_FALSE(html.contains(QString::fromLatin1(other))) << other;
    // Each value only has to occur within its header, so a policy with further directives still
    // passes.
    for (const auto& [header, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Content-Security-Policy", "default-src 'none'"}, {"X-Frame-Options", "DENY"}, {"Referrer-Policy", "same-origin"},
             {"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}})
        EXPECT_NE(page->get_header_value(header).find(value), std::string::npos) << header;

    // A link that existed but was revoked or has expired answers 410, while an unknown one answers
    // 404. The 43 letters have the length of a real token, so that case gets past any check on
    // length alone; curto does not. The style sheet is the one entry that succeeds, and it must
    // carry the policy header too.
    const struct {
        QString path;
        int status;
    } cases[] = {
        {pathOf(revoked.url), 410},
        {pathOf(expired.url), 410},
        {QStringLiteral("/r/") + QString(43, u'A'), 404},
        {QStringLiteral("/r/curto"), 404},
        {pathOf(mine.url) + QStringLiteral("/outra"), 404},
        {QStringLiteral("/"), 404},
        {QStringLiteral("/estilo.css"), 200},
    };
    for (const auto& k : cases) {
        const httplib::Result r = c->Get(k.path.toStdString().c_str());
        ASSERT_TRUE(r) << k.path.toStdString();
        EXPECT_EQ(r->status, k.status) << k.path.toStdString();
        // Whatever the status, no order may be shown, not even on the pages explaining that a link
        // has ended.
        EXPECT_FALSE(QString::fromStdString(r->body).contains(QStringLiteral("O.C."))) << k.path.toStdString();
        EXPECT_FALSE(r->get_header_value("Content-Security-Policy").empty()) << k.path.toStdString();
    }
}

TEST_F(HttpPortal, everyPostIsCheckedAgainAndARefusalWritesNothing)
{
    const portal::NewLink link = linkFor({11});
    // The form's field names carry the item's id, so it is needed to build them.
    const QString item = QString::number(qint64(itemOf(11)));
    const QString path = pathOf(link.url);
    // Taken from a page really served, so that each case below is wrong in one respect only.
    const QString csrf = csrfOf(portal_.client()->Get(path.toStdString().c_str())->body);
    ASSERT_FALSE(csrf.isEmpty());
    const QString origin = portal_.publicUrl();
    // Builds a valid proposal unless told otherwise: an omitted token means the genuine one. The
    // comment holds markup on purpose, to check later how it is stored and shown.
    auto form = [&](const QString& date, const QString& quantity = {}, const QString& token = {}) {
        return QList<std::pair<QString, QString>>{{QStringLiteral("csrf"), token.isEmpty() ? csrf : token},
                                                  {QStringLiteral("acao_") + item, QStringLiteral("propor")},
                                                  {QStringLiteral("data_%1_1").arg(item), date},
                                                  {QStringLiteral("qtd_%1_1").arg(item), quantity},
                                                  {QStringLiteral("comentario_") + item, QStringLiteral("Transportadora <b>X</b>")}};
    };
    // The statuses tell the checks apart: 403 for the origin, 400 for the form token, 413 for the
    // size and 422 for the content. Order 11 has 3 units pending, so "3,5", with a decimal comma,
    // reads as a number but exceeds them. The last case has a good origin and form token, yet
    // names an item its link does not cover.
    const struct {
        const char* name;
        std::string body;
        QString origin;
        int status;
        const char* says;
    } cases[] = {
        {"no origin", formBody(form(QStringLiteral("30/06/2025"))), QString(), 403, ""},
        {"another site", formBody(form(QStringLiteral("30/06/2025"))), QStringLiteral("https://golpe.exemplo.com"), 403, ""},
        {"no origin to tell", formBody(form(QStringLiteral("30/06/2025"))), QStringLiteral("null"), 403, ""},
        {"forged form", formBody(form(QStringLiteral("30/06/2025"), {}, QStringLiteral("AAAA.1"))), origin, 400, ""},
        {"too large", formBody(form(QStringLiteral("30/06/2025"))) + "&x=" + std::string(20000, 'a'), origin, 413, ""},
        {"past date", formBody(form(QStringLiteral("01/06/2025"))), origin, 422, "já passou"},
        {"bad quantity", formBody(form(QStringLiteral("30/06/2025"), QStringLiteral("três"))), origin, 422, "não é um número"},
        {"more than pending", formBody(form(QStringLiteral("30/06/2025"), QStringLiteral("3,5"))), origin, 422, "somam mais"},
        {"another supplier's line",
         formBody({{QStringLiteral("csrf"), csrf}, {QStringLiteral("acao_%1").arg(qint64(itemOf(1))), QStringLiteral("confirmar")}}),
         origin, 422, "não faz parte"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Taken anew for each case, so a stray write is blamed on the case that made it.
        const QString before = writtenState();
        const httplib::Result r = post(path, k.body, k.origin);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
        EXPECT_TRUE(QString::fromStdString(r->body).contains(QString::fromUtf8(k.says)));
        EXPECT_EQ(writtenState(), before);
    }
    // What was typed comes back escaped with a refusal; a sound answer goes through and the page says so.
    const httplib::Result refused = post(path, formBody(form(QStringLiteral("01/06/2025"))), origin);
    EXPECT_TRUE(QString::fromStdString(refused->body).contains(QStringLiteral("Transportadora &lt;b&gt;X&lt;/b&gt;")));
    const httplib::Result saved = post(path, formBody(form(QStringLiteral("30/06/2025"))), origin);
    ASSERT_TRUE(saved);
    // 303 makes the browser fetch the page with GET, so reloading it does not send the answer
    // again.
    EXPECT_EQ(saved->status, 303);
    EXPECT_EQ(QString::fromStdString(saved->get_header_value("Location")), path + QStringLiteral("?ok=1"));
    // The comment is stored exactly as typed. Escaping belongs to the page, as the refused form
    // above showed.
    EXPECT_EQ(rows(QStringLiteral("SELECT SITUACAO, TIPO, COMENTARIO FROM ORVIK_MAT__PROPOSTA_ENTREGA")),
              QStringList{QStringLiteral("P|N|Transportadora <b>X</b>")});
    // The quantity was left blank, which proposes everything pending: 3.
    EXPECT_EQ(rows(QStringLiteral("SELECT CAST(DATA_ENTREGA AS INTEGER), QUANTIDADE FROM ORVIK_MAT__PROPOSTA_ENTREGA_DATA")),
              QStringList{QStringLiteral("%1|3.0").arg(day(2025, 6, 30))});
    const QString after = QString::fromStdString(portal_.client()->Get((path + QStringLiteral("?ok=1")).toStdString().c_str())->body);
    EXPECT_TRUE(after.contains(QStringLiteral("Resposta registrada")));
    EXPECT_TRUE(after.contains(QStringLiteral("aguardando o comprador")));

    // The buyer's decision shows on the supplier's page.
    ASSERT_EQ(cli({"proposals", "--reject", text(QStringLiteral("SELECT ID_PROPOSTA_ENTREGA FROM ORVIK_MAT__PROPOSTA_ENTREGA"))}), 0);
    // Fetched through the supplier's original link without ok=1, so the text comes from the stored
    // decision and not from the redirect.
    EXPECT_TRUE(QString::fromStdString(portal_.client()->Get(path.toStdString().c_str())->body).contains(QStringLiteral("recusada pelo comprador")));
}

TEST_F(HttpPortal, aClientGuessingTokensIsSlowedDownAndTheLogKeepsNoToken)
{
    const portal::NewLink link = linkFor({11});
    auto c = portal_.client();
    QList<int> statuses;
    // Makes 15 different tokens of 43 characters, 42 times B and then a letter from a to o, so
    // every request is a new wrong guess.
    for (int i = 0; i < 15; ++i)
        statuses << c->Get((QStringLiteral("/r/") + QString(42, u'B') + QChar(u'a' + i)).toStdString().c_str())->status;
    // Only the ends are checked: the first guess is still answered normally and the fifteenth is
    // held back. The exact limit may lie anywhere between them.
    EXPECT_EQ(statuses.first(), 404);
    EXPECT_EQ(statuses.last(), 429);
    // The same client is held back on its good link too, until the minute passes.
    EXPECT_EQ(c->Get(pathOf(link.url).toStdString().c_str())->status, 429);

    // Stopping the process hands over its log, so this comes before the exit code and the line
    // counts.
    const QStringList log = portal_.stop().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(portal_.exitCode(), 0);
    // 15 guesses and one try of the good link make 16 lines, so requests that were held back are
    // logged too.
    EXPECT_EQ(log.filter(QStringLiteral(" GET /r/#")).size(), 16);
    // The log shows the first 8 characters of the token's hash, enough to match a line to a link
    // without being able to open it.
    EXPECT_EQ(log.filter(QStringLiteral(" GET /r/#") + portal::tokenHash(link.token).left(8) + QStringLiteral(" 429")).size(), 1);
    // Wrong guesses must stay out as well as the real token.
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(link.token) || line.contains(QString(42, u'B'))) << line.toStdString();
}

TEST_F(HttpPortal, answersToOneLineAtOnceThroughTwoPortalsLeaveOneWaiting)
{
    PortalProcess second;
    ASSERT_TRUE(second.start(databaseName()));   // both now publish the second's address; each serves any link
    const portal::NewLink link = linkFor({11});
    const QString item = QString::number(qint64(itemOf(11)));
    const QString path = pathOf(link.url);
    constexpr int kAnswers = 8;
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed. An element stays 0 if the page could not be fetched and becomes -1 if the post got
    // no answer; either fails the check for 303.
    std::vector<int> statuses(kAnswers, 0);
    std::vector<std::thread> senders;
    for (int i = 0; i < kAnswers; ++i)
        senders.emplace_back([&, i] {
            // Odd numbers go to the second portal and even ones to the first, four answers each,
            // so the race is between processes as well as between threads.
            const PortalProcess& to = i % 2 ? second : portal_;
            auto c = to.client();
            // The page comes from the same portal that will receive the post, so the form token
            // and the Origin header both match it.
            const httplib::Result page = c->Get(path.toStdString().c_str());
            if (!page)
                return;
            // Each answer proposes its own date, from 01/07/2025 for i = 0 to 08/07/2025 for i =
            // 7, so no two are alike.
            const std::string body = formBody({{QStringLiteral("csrf"), csrfOf(page->body)},
                                               {QStringLiteral("acao_") + item, QStringLiteral("propor")},
                                               {QStringLiteral("data_%1_1").arg(item), QStringLiteral("%1/07/2025").arg(i + 1, 2, 10, QLatin1Char('0'))}});
            httplib::Headers headers{{"Origin", to.publicUrl().toStdString()}};
            const httplib::Result r = c->Post(path.toStdString().c_str(), headers, body, "application/x-www-form-urlencoded");
            statuses[size_t(i)] = r ? r->status : -1;
        });
    // All threads must have ended before statuses is read and before the destructors run, since
    // destroying a joinable std::thread ends the program.
    for (std::thread& t : senders)
        t.join();
    for (int s : statuses)
        EXPECT_EQ(s, 303);
    // No answer is lost or refused: all 8 are stored, one is still waiting as P and the other 7
    // are marked S. Two rows with P would mean that two posts had each missed the other's.
    const QStringList states = proposalsOf(itemOf(11));
    EXPECT_EQ(states.size(), kAnswers);
    EXPECT_EQ(states.filter(QStringLiteral("P|")).size(), 1);
    EXPECT_EQ(states.filter(QStringLiteral("S|")).size(), kAnswers - 1);
}
