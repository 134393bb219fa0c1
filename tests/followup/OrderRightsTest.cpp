// Who may read and change which order, through the command-line tool on a real file: the company rule and
// the follow-up state decide; a refusal prints one line, exits non-zero and leaves the file as it was.
#include "FollowUpFixture.h"
#include "followup/WriteOff.h"
#include "host/OrderAccess.h"
#include <QProcess>

using namespace followuptest;

namespace {

struct Result {
    int exitCode = -1;
    QString out, err;
};

Result runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FOLLOWUP_CLI), args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class OrderRights : public FollowUpFixture {
protected:
    void SetUp() override
    {
        FollowUpFixture::SetUp();
        // ESTAGIARIO may use company 1 only. 2024/1 (company 2) is written off.
        exec(QStringLiteral("INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('ESTAGIARIO', 0);"
                            "INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('ESTAGIARIO', 1);"));
        // The server cannot write off yet (no ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA there): the order is
        // marked as written off directly.
        if (onServer())
            exec(QStringLiteral("UPDATE ORVIK_MAT__ORDEM_COMPRA SET DATA_BAIXA = %1, USUARIO_BAIXA = 'COMPRADOR',"
                                " JUSTIFICATIVA_BAIXA = 'ANTIGA' WHERE ANO_ORDEM_COMPRA = 2024 AND NUMERO_ORDEM_COMPRA = 1")
                     .arg(day(2025, 6, 15)));
        else
            followup::writeOffOrder({2024, 1}, QStringLiteral("ANTIGA"), QStringLiteral("COMPRADOR"), kToday);
    }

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
    const QString before = dump();
    for (const auto& c : cases) {
        const QString command = QLatin1String(c.command);
        QStringList args = {command == QLatin1String("items") ? QStringLiteral("detail") : command,
                            "--db", databaseName(), "--user", QLatin1String(c.user)};
        if (command == QLatin1String("items"))
            args << "--items" << QLatin1String(c.order);
        else
            args << "--order" << QLatin1String(c.order);
        if (command == QLatin1String("write-off"))
            args << "--justification" << "teste";
        const Result r = runCli(args);
        const std::string label = std::string(c.user) + " " + c.command + " " + c.order + " (" + c.why + ")";
        EXPECT_EQ(r.exitCode, 1) << label;
        EXPECT_TRUE(r.out.isEmpty()) << label << ": " << r.out.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << label << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.order))) << label << ": " << r.err.toStdString();
    }
    EXPECT_EQ(dump().toStdString(), before.toStdString());
}

TEST_F(OrderRights, allowedCommandsDoTheirWork)
{
    SKIP_ON_SERVER("the write-off's entry-note check ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA");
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
        if (command == QLatin1String("items"))
            args << "--items" << QLatin1String(c.order) << "--format" << "csv";
        else
            args << "--order" << QLatin1String(c.order);
        if (command == QLatin1String("write-off"))
            args << "--justification" << "teste";
        const Result r = runCli(args);
        EXPECT_EQ(r.exitCode, 0) << label << ": " << r.err.toStdString();
        const QStringList key = QString::fromLatin1(c.order).split(QLatin1Char('/'));
        if (*c.after)
            EXPECT_EQ(writeOff(key[0].toInt(), key[1].toInt()).toStdString(), c.after) << label;
        else
            EXPECT_GT(r.out.count(QLatin1Char('\n')), 1) << label;   // header and at least one item
    }
}

// The library calls refuse on their own, whoever calls them (screen or command).
TEST_F(OrderRights, writeOffAndReopenCheckBeforeWriting)
{
    open(QStringLiteral("ESTAGIARIO"));
    EXPECT_TRUE(host::mayUseOrder(2025, 1));
    EXPECT_FALSE(host::mayUseOrder(2025, 6));
    EXPECT_THROW(followup::writeOffOrder({2025, 6}, QStringLiteral("X"), QStringLiteral("ESTAGIARIO"), kToday),
                 host::OrderAccessDenied);
    EXPECT_THROW(followup::reopenOrder({2024, 1}), host::OrderAccessDenied);
    EXPECT_THROW(followup::reopenOrder({2025, 1}), db::DatabaseError);
    EXPECT_TRUE(followup::mayWriteOff({2025, 1}));
    EXPECT_FALSE(followup::mayReopen({2025, 1}));
    EXPECT_FALSE(followup::mayWriteOff({2025, 13}));
    EXPECT_TRUE(followup::mayReopen({2025, 13}));
    EXPECT_EQ(writeOff(2025, 6).toStdString(), "-|-");
    EXPECT_EQ(writeOff(2024, 1).toStdString(), "COMPRADOR|ANTIGA");
}

} // namespace
