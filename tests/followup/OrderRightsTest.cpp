// Who may read and change which order, through the command-line tool on a real file: the company rule and
// the follow-up state decide; a refusal prints one line, exits non-zero and leaves the file as it was.
#include "FollowUpFixture.h"
#include "followup/data/WriteOff.h"
#include "host/data/OrderAccess.h"
#include <QProcess>

using namespace followuptest;

namespace {

// Exit code -1 stands for a run that did not end normally. It equals neither the 0 nor the 1 the
// tests expect, so a crash cannot pass as success or as a refusal.
struct Result {
    int exitCode = -1;
    QString out, err;
};

// Runs the tool to its end and collects what it printed. The arguments go as a list without a
// shell, so they need no quoting. Both streams are decoded as UTF-8, which the accented refusal
// text compared further down depends on.
Result runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FOLLOWUP_CLI), args);
    // -1 waits without a time limit, so a dump() or query after runCli() sees the file once the
    // command has finished with it.
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class OrderRights : public FollowUpFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the inserts and the write-off below need its
        // database.
        FollowUpFixture::SetUp();
        // ESTAGIARIO may use company 1 only. 2024/1 (company 2) is written off.
        exec(QStringLiteral("INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('ESTAGIARIO', 0);"
                            "INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('ESTAGIARIO', 1);"));
        // With this order written off, ESTAGIARIO's reopen of 2024/1 can fail only on the company,
        // not on the order's state.
        followup::writeOffOrder({2024, 1}, QStringLiteral("ANTIGA"), QStringLiteral("COMPRADOR"), kToday);
    }

    // Returns user and justification as "USER|TEXT", with "-" for NULL, so an order that is not
    // written off gives "-|-". Without COALESCE a single NULL would make the whole concatenation
    // NULL.
    QString writeOff(int year, int number) const
    {
        return text(QStringLiteral("SELECT COALESCE(USUARIO_BAIXA, '-') || '|' || COALESCE(JUSTIFICATIVA_BAIXA, '-')"
                                   " FROM ORVIK_MAT__ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2")
                        .arg(year)
                        .arg(number));
    }
};

TEST_F(OrderRights, refusedCommandsLeaveTheFileAsItWas)
{
    // The why column only feeds the failure label. "items" is no command of its own; the loop
    // turns it into detail with --items.
    const struct {
        const char* user;
        const char* order;
        const char* command;
        const char* why;
    } cases[] = {
        {"ESTAGIARIO", "2025/6", "items", "company 2"},
        {"ESTAGIARIO", "2025/6", "write-off", "company 2"},
        {"ESTAGIARIO", "2024/1", "reopen", "company 2"},
        {"LIMITADO", "2025/4", "write-off", "company 3"},
        {"LIMITADO", "2025/4", "items", "company 3"},
        {"ESTAGIARIO", "9999/1", "items", "no such order"},
        {"COMPRADOR", "9999/1", "write-off", "no such order"},
        {"COMPRADOR", "2025/2", "write-off", "never sent"},
        {"COMPRADOR", "2025/14", "write-off", "everything received"},
        {"COMPRADOR", "2025/3", "write-off", "only its unapproved item pending"},
        {"COMPRADOR", "2025/13", "write-off", "already written off"},
        {"COMPRADOR", "2025/1", "reopen", "not written off"},
        {"COMPRADOR", "2025/2", "reopen", "never sent"},
    };
    // One dump before all cases is compared with one after them, so a write by any refused command
    // fails the test, though without saying which command made it.
    const QString before = dump();
    for (const auto& c : cases) {
        const QString command = QLatin1String(c.command);
        QStringList args = {command == QLatin1String("items") ? QStringLiteral("detail") : command,
                            "--db", databaseName(), "--user", QLatin1String(c.user)};
        if (command == QLatin1String("items"))
            args << "--items" << QLatin1String(c.order);
        else
            args << "--order" << QLatin1String(c.order);
        // A write-off gets its justification here too, so that a refusal is not down to a missing
        // one.
        if (command == QLatin1String("write-off"))
            args << "--justification" << "teste";
        const Result r = runCli(args);
        const std::string label = std::string(c.user) + " " + c.command + " " + c.order + " (" + c.why + ")";
        EXPECT_EQ(r.exitCode, 1) << label;
        EXPECT_TRUE(r.out.isEmpty()) << label << ": " << r.out.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << label << ": " << r.err.toStdString();
        // Naming the order ties the message to this case; a general usage error would not pass.
        EXPECT_TRUE(r.err.contains(QLatin1String(c.order))) << label << ": " << r.err.toStdString();
    }
    EXPECT_EQ(dump().toStdString(), before.toStdString());
}

TEST_F(OrderRights, allowedCommandsDoTheirWork)
{
    // The rows run in order on the same database. ESTAGIARIO's write-off of 2025/1 has to come
    // before the reopen, which is refused for an order that is not written off.
    const struct {
        const char* user;
        const char* order;
        const char* command;
        const char* after;   // USUARIO_BAIXA|JUSTIFICATIVA_BAIXA afterwards; empty for a read
    } cases[] = {
        {"ESTAGIARIO", "2025/1", "items", ""},
        {"COMPRADOR", "2025/6", "items", ""},
        {"ESTAGIARIO", "2025/1", "write-off", "ESTAGIARIO|TESTE"},
        {"ESTAGIARIO", "2025/1", "reopen", "-|-"},
        {"LIMITADO", "2025/6", "write-off", "LIMITADO|TESTE"},       // open: due in August
        {"LIMITADO", "2025/11", "write-off", "LIMITADO|TESTE"},      // overdue
        {"COMPRADOR", "2025/4", "write-off", "COMPRADOR|TESTE"},     // company 3, no expected date
        {"COMPRADOR", "2024/1", "reopen", "-|-"},
        {"ESTAGIARIO", "2025/13", "reopen", "-|-"},
    };
    for (const auto& c : cases) {
        const QString command = QLatin1String(c.command);
        const std::string label = std::string(c.user) + " " + c.command + " " + c.order;
        QStringList args = {command == QLatin1String("items") ? QStringLiteral("detail") : command,
                            "--db", databaseName(), "--user", QLatin1String(c.user)};
        // In CSV the header and each item end in a newline, so more than one newline means at
        // least one item was listed.
        if (command == QLatin1String("items"))
            args << "--items" << QLatin1String(c.order) << "--format" << "csv";
        else
            args << "--order" << QLatin1String(c.order);
        // The text goes in as "teste" and is expected back as "TESTE", so these rows also check
        // that it is stored in upper case.
        if (command == QLatin1String("write-off"))
            args << "--justification" << "teste";
        const Result r = runCli(args);
        EXPECT_EQ(r.exitCode, 0) << label << ": " << r.err.toStdString();
        const QStringList key = QString::fromLatin1(c.order).split(QLatin1Char('/'));
        // An empty after marks a read, which is judged by its output; a change is judged by the
        // stored columns, with "2025/11" split into 2025 and 11 for the query.
        if (*c.after)
            EXPECT_EQ(writeOff(key[0].toInt(), key[1].toInt()).toStdString(), c.after) << label;
        else
            EXPECT_GT(r.out.count(QLatin1Char('\n')), 1) << label;   // header and at least one item
    }
}

// Each changing command needs the user's right to its kind of change, whatever the companies: without it
// the command says so in one line and nothing is written.
TEST_F(OrderRights, changingCommandsNeedTheRightToTheirKindOfChange)
{
    // Both users may use all companies, so only the NO_ flags, where 1 denies, can stop them:
    // CONSULTA lacks all three rights, SEM_EXCLUIR only deletion. Delivery 501 exists so that the
    // remove command has a real row to act on.
    exec(QStringLiteral("INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES"
                        " ('CONSULTA', 1, 1, 1, 1), ('SEM_EXCLUIR', 1, 0, 0, 1);"
                        "INSERT INTO ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA VALUES (501, %1, 1, %2);")
             .arg(text(QStringLiteral("SELECT MIN(ID_ITEM_COMPRA) FROM ORVIK_MAT__ITEM_COMPRA"
                                      " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 1")))
             .arg(day(2025, 7, 1)));
    const QString item = text(QStringLiteral("SELECT MIN(ID_ITEM_COMPRA) FROM ORVIK_MAT__ITEM_COMPRA"
                                             " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 1"));
    const QStringList add = {"deliveries", "--order", "2025/1", "--add", "--item", item, "--quantity", "1", "--date", "01/08/2025"};
    const QStringList remove = {"deliveries", "--order", "2025/1", "--remove", "--id", "501"};
    const struct {
        const char* user;
        QStringList args;
        const char* refusal;   // the kind of change named
    } refused[] = {
        {"CONSULTA", {"write-off", "--order", "2025/1", "--justification", "teste"}, "alterar"},
        {"CONSULTA", {"reopen", "--order", "2025/13"}, "alterar"},
        {"CONSULTA", {"observation", "--order", "2025/1", "--set", "nova"}, "alterar"},
        {"CONSULTA", add, "incluir"},
        {"CONSULTA", remove, "excluir"},
        {"SEM_EXCLUIR", remove, "excluir"},
    };
    // Taken after the inserts above, so that only the commands' own writes could make a
    // difference.
    const QString before = dump();
    for (const auto& c : refused) {
        // The options are appended to a copy, as the table's rows are const.
        const Result r = runCli(QStringList(c.args) << "--db" << databaseName() << "--user" << QLatin1String(c.user));
        const std::string label = std::string(c.user) + " " + c.args.join(u' ').toStdString() + ": " + r.err.toStdString();
        EXPECT_EQ(r.exitCode, 1) << label;
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << label;
        // The verb must match the kind of change, as in "O usuário CONSULTA não tem permissão para
        // alterar registros".
        EXPECT_TRUE(r.err.contains(QStringLiteral("O usuário %1 não tem permissão para %2 registros")
                                       .arg(QLatin1String(c.user), QLatin1String(c.refusal))))
            << label;
    }
    EXPECT_EQ(dump().toStdString(), before.toStdString());
    // The same add succeeds for a user who lacks only deletion, so CONSULTA's refusal came from
    // the missing right and not from the arguments. It writes, so it must follow the dump
    // comparison.
    const Result added = runCli(QStringList(add) << "--db" << databaseName() << "--user" << "SEM_EXCLUIR");
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
}

// The library calls refuse on their own, whoever calls them (screen or command).
TEST_F(OrderRights, writeOffAndReopenCheckBeforeWriting)
{
    // The may... calls and reopenOrder() take no user; they judge by the one opened here.
    open(QStringLiteral("ESTAGIARIO"));
    EXPECT_TRUE(host::mayUseOrder(2025, 1));
    EXPECT_FALSE(host::mayUseOrder(2025, 6));
    EXPECT_THROW(followup::writeOffOrder({2025, 6}, QStringLiteral("X"), QStringLiteral("ESTAGIARIO"), kToday),
                 host::OrderAccessDenied);
    EXPECT_THROW(followup::reopenOrder({2024, 1}), host::OrderAccessDenied);
    // Company 1 is permitted, so this failure comes from the state: 2025/1 is not written off.
    EXPECT_THROW(followup::reopenOrder({2025, 1}), db::DatabaseError);
    EXPECT_TRUE(followup::mayWriteOff({2025, 1}));
    EXPECT_FALSE(followup::mayReopen({2025, 1}));
    EXPECT_FALSE(followup::mayWriteOff({2025, 13}));
    EXPECT_TRUE(followup::mayReopen({2025, 13}));
    // Both orders still hold their earlier values, so the refused calls threw without leaving a
    // change behind.
    EXPECT_EQ(writeOff(2025, 6).toStdString(), "-|-");
    EXPECT_EQ(writeOff(2024, 1).toStdString(), "COMPRADOR|ANTIGA");
}

} // namespace
