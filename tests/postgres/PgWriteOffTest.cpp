// Writing orders off and reopening them on the server, through the real command-line tool, against the
// same demo data on the file: the same rows afterwards, the same refusals (the on-line accounting of a
// closed period, a cancelled entry note) with nothing written, the accounting's inconsistencies kept for
// the session that failed until its error screen records them, and several buyers' processes writing
// off, reopening and adding deliveries at once.
#include "erpdb/DemoData.h"
#include "erpdb/ServerCopy.h"
#include "erpdb/ServerObjects.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "tests/common/PgTestServer.h"
#include "tests/common/PinnedClock.h"
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("senha-dos-compradores");
const QString kJustification = QStringLiteral("SEM PREVISAO DE ENTREGA");
const QDate kToday(2026, 12, 15);

struct Order {
    qint64 year = 0, number = 0, company = 0;
    QString key() const { return QStringLiteral("%1/%2").arg(year).arg(number); }
};

struct Outcome {
    int code = -1;
    QString err;
};

// Each case changes the data, so each gets its own demo database, on the file and on the server.
class PgWriteOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        erpdb::install();
        server = new pgtest::Database;
        PGTEST_REQUIRE_SERVER(*server);
        dir = new QTemporaryDir;
        erpdb::DemoOptions o;
        o.outFile = dir->filePath(QStringLiteral("demo.db"));
        o.seed = 5;
        clock = std::make_unique<PinnedClock>(kToday);   // the tool writes orders off with the clock's day
        o.today = kToday;
        file = o.outFile;
        erpdb::generateDemoDatabase(o);
        erpdb::copyToServer(o.outFile, server->url(), kPassword);
    }
    void TearDown() override
    {
        clock.reset();
        delete server;
        delete dir;
        server = nullptr;
        dir = nullptr;
    }

    static QString serverDb() { return pgtest::withoutUser(server->url()); }

    static Outcome cli(const QStringList& args, const QString& database, const QString& user = QStringLiteral("COMPRADOR"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), kPassword);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI), QStringList(args) << QStringLiteral("--db") << database << QStringLiteral("--user")
                                                                 << user);
        if (!p.waitForFinished(120000))
            return {-1, QStringLiteral("timeout")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }
    static Outcome writeOff(const Order& o, const QString& database)
    {
        return cli({QStringLiteral("write-off"), QStringLiteral("--order"), o.key(), QStringLiteral("--justification"), kJustification},
                   database);
    }
    static Outcome reopen(const Order& o, const QString& database)
    {
        return cli({QStringLiteral("reopen"), QStringLiteral("--order"), o.key()}, database);
    }

    // A buyer's connection through the access layer, to the file or to the server.
    static std::unique_ptr<db::Database> connect(const QString& database, const QString& name = QStringLiteral("Data_Base"))
    {
        auto d = std::make_unique<db::Database>(name);
        QStringList params{QStringLiteral("SERVER NAME=") + database, QStringLiteral("USER NAME=COMPRADOR")};
        if (database != file)
            params << QStringLiteral("PASSWORD=") + kPassword;
        d->setParams(params);
        d->open();
        return d;
    }

    // The rows of an Oracle statement, values joined by "|", as either engine gives them.
    static QStringList rows(const QString& sql, const QVariantMap& binds = {}, const QString& name = QStringLiteral("Data_Base"))
    {
        db::Query q(name);
        q.setSql(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << (q.field(c).isNull() ? QStringLiteral("NULL") : q.field(c).asString());
            out << cells.join(u'|');
        }
        return out;
    }
    static void exec(const QString& sql, const QVariantMap& binds = {}, const QString& name = QStringLiteral("Data_Base"))
    {
        db::Query q(name);
        q.setSql(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        q.execSql();
    }

    // What the write-off and its reversal leave on an order and on its entry notes.
    static QStringList orderRows(const QString& database, const std::vector<Order>& orders)
    {
        auto d = connect(database);
        QStringList out;
        for (const Order& o : orders) {
            const QVariantMap key{{QStringLiteral("ANO"), double(o.year)}, {QStringLiteral("NUMERO"), double(o.number)}};
            out << rows(QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') BAIXA,"
                                       " USUARIO_BAIXA, JUSTIFICATIVA_BAIXA, SITUACAO_REDESPACHO FROM ORVIK_MAT.ORDEM_COMPRA"
                                       " WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO"),
                        key);
            out << rows(QStringLiteral("SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO, N.USUARIO_BAIXA_DIVERGENCIA,"
                                       " TO_CHAR(N.DATA_BAIXA_DIVERGENCIA, 'DD/MM/YYYY') BAIXA, N.JUSTIFICATIVA_BAIXA_DIVERGEN,"
                                       " TO_CHAR(N.DATA_VALIDACAO, 'DD/MM/YYYY') VALIDACAO"
                                       "  FROM ORVIK_MAT.NOTA_ENTRADA N, ORVIK_MAT.ORDEM_COMPRA_ENTREGUE E"
                                       " WHERE E.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                                       "   AND E.ANO_ORDEM_COMPRA = :ANO AND E.NUMERO_ORDEM_COMPRA = :NUMERO"
                                       " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"),
                        key);
        }
        return out;
    }

    // The first sent order of the file that fits: its columns are ORDEM (the key), EMPRESA, REDESPACHO,
    // BAIXA (write-off date or NULL), PENDENTE (approved items still to receive), DIVERGENCIAS and OC (of its
    // entry notes), NOTAS.
    static Order pick(const std::function<bool(const QStringList&)>& fits)
    {
        auto d = connect(file);
        const QStringList all = rows(QStringLiteral(
            "SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_EMPRESA, NVL(O.REDESPACHO, 0) REDESPACHO,"
            "       TO_CHAR(O.DATA_BAIXA, 'YYYYMMDD') BAIXA,"
            "       (SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
            "           AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1"
            "           AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE) PENDENTE,"
            "       (SELECT COUNT(*) FROM ORVIK_MAT.NOTA_ENTRADA_DIVERGENCIA N, ORVIK_MAT.ORDEM_COMPRA_ENTREGUE E"
            "         WHERE N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA AND E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
            "           AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA) DIVERGENCIAS,"
            "       (SELECT COUNT(*) FROM ORVIK_MAT.NOTA_ENTRADA_DIVERGENCIA N, ORVIK_MAT.ORDEM_COMPRA_ENTREGUE E"
            "         WHERE N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA AND E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
            "           AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND N.ORIGEM = 'OC') OC,"
            "       (SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA_ENTREGUE E WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
            "           AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA) NOTAS"
            "  FROM ORVIK_MAT.ORDEM_COMPRA O WHERE O.ENVIADA = 1"
            " ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA"));
        for (const QString& line : all) {
            const QStringList c = line.split(u'|');
            if (fits(c.mid(2)))
                return {c[0].toLongLong(), c[1].toLongLong(), c[2].toLongLong()};
        }
        ADD_FAILURE() << "the demo data has no such order";
        return {};
    }
    // Column helpers over pick()'s columns (EMPRESA first).
    static bool redispatched(const QStringList& c) { return c[1] == QLatin1String("1"); }
    static bool open(const QStringList& c) { return c[2] == QLatin1String("NULL") && c[3].toInt() > 0; }
    static QString writtenOff(const QStringList& c) { return c[2] == QLatin1String("NULL") ? QString() : c[2]; }
    static int divergences(const QStringList& c) { return c[4].toInt(); }
    static int fromOrders(const QStringList& c) { return c[5].toInt(); }
    static int notes(const QStringList& c) { return c[6].toInt(); }

    // First day of the previous month: write-offs before it lie in closed periods.
    static QString closedBefore()
    {
        const QDate t = kToday;
        return QDate(t.year(), t.month(), 1).addMonths(-1).toString(QStringLiteral("yyyyMMdd"));
    }

    // The same change on both engines, as the database's administrator: SQL for the file, then the server.
    static void administer(const QString& fileSql, const QString& serverSql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(raw, fileSql.toUtf8().constData(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(raw);
        server->exec(serverSql);
    }

    static pgtest::Database* server;
    static QTemporaryDir* dir;
    static inline std::unique_ptr<PinnedClock> clock;
    static inline QString file;
};

pgtest::Database* PgWriteOff::server = nullptr;
QTemporaryDir* PgWriteOff::dir = nullptr;

TEST_F(PgWriteOff, WriteOffAndReopenLeaveTheSameRowsOnBothEngines)
{
    // A note whose divergences all come from orders (closed by the write-off), one with others as well
    // (left open), a redispatched order, and one without entry notes.
    const Order allFromOrders = pick([](const QStringList& c) {
        return open(c) && !redispatched(c) && divergences(c) > 0 && fromOrders(c) == divergences(c);
    });
    const Order mixed = pick([](const QStringList& c) {
        return open(c) && !redispatched(c) && fromOrders(c) > 0 && fromOrders(c) < divergences(c);
    });
    const Order redispatch = pick([](const QStringList& c) { return open(c) && redispatched(c); });
    const Order withoutNotes = pick([](const QStringList& c) { return open(c) && notes(c) == 0 && !redispatched(c); });
    const std::vector<Order> orders{allFromOrders, mixed, redispatch, withoutNotes};

    const QStringList before = orderRows(file, orders);
    ASSERT_EQ(orderRows(serverDb(), orders), before);
    for (const QString& database : {file, serverDb()}) {
        SCOPED_TRACE(database.toStdString());
        for (const Order& o : orders) {
            const Outcome r = writeOff(o, database);
            EXPECT_EQ(r.code, 0) << o.key().toStdString() << ": " << r.err.toStdString();
        }
        for (const Order& o : {mixed, redispatch}) {
            const Outcome r = reopen(o, database);
            EXPECT_EQ(r.code, 0) << o.key().toStdString() << ": " << r.err.toStdString();
        }
        // Neither a second write-off of a written-off order nor a reversal of an open one is taken.
        EXPECT_EQ(writeOff(allFromOrders, database).code, 1);
        EXPECT_EQ(reopen(mixed, database).code, 1);
    }
    const QStringList after = orderRows(file, orders);
    EXPECT_EQ(orderRows(serverDb(), orders), after);

    // And what they are: written off by the buyer today, the note of order divergences closed with it and
    // every note re-validated, the mixed note left open, the reopened orders cleared with their redispatch
    // letter back from the dates.
    const QString today = kToday.toString(QStringLiteral("dd/MM/yyyy"));
    const QString writeOffColumns = today + QStringLiteral("|COMPRADOR|") + kJustification;
    const QStringList closedNote = orderRows(file, {allFromOrders});
    EXPECT_TRUE(closedNote[0].contains(writeOffColumns)) << closedNote[0].toStdString();
    EXPECT_TRUE(closedNote.join(u'\n').contains(QStringLiteral("|F|COMPRADOR|") + today + u'|' + kJustification + u'|' + today))
        << closedNote.join(u'\n').toStdString();
    for (const QString& note : closedNote.mid(1))
        EXPECT_TRUE(note.endsWith(u'|' + today)) << note.toStdString();
    const QStringList openNote = orderRows(file, {mixed});
    EXPECT_TRUE(openNote[0].endsWith(QStringLiteral("|NULL|NULL|NULL|NULL"))) << openNote[0].toStdString();
    EXPECT_FALSE(openNote.join(u'\n').contains(kJustification)) << openNote.join(u'\n').toStdString();
    const QString redispatchRow = orderRows(file, {redispatch})[0];
    EXPECT_TRUE(redispatchRow.contains(QStringLiteral("|NULL|NULL|NULL|"))) << redispatchRow.toStdString();
    EXPECT_FALSE(redispatchRow.endsWith(QStringLiteral("|C"))) << redispatchRow.toStdString();
    EXPECT_EQ(orderRows(file, {withoutNotes}), QStringList{withoutNotes.key().replace(u'/', u'|') + u'|' + writeOffColumns + QStringLiteral("|NULL")});
}

TEST_F(PgWriteOff, RefusalsShowTheSameMessageAndLeaveTheOrderAsItWas)
{
    const QString closed = closedBefore();
    // Reversing a write-off posted in a closed period.
    const Order postedInClosedPeriod = pick([&](const QStringList& c) { return !writtenOff(c).isEmpty() && writtenOff(c) < closed; });
    // An order with an entry note: the note is cancelled below, which its re-validation refuses.
    const Order cancelledNote = pick([](const QStringList& c) { return open(c) && notes(c) > 0 && divergences(c) > 0; });
    // Writing off today in a period closed below.
    const Order closedToday = pick([](const QStringList& c) { return open(c) && notes(c) == 0; });
    administer(QStringLiteral("UPDATE ORVIK_MAT__NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA IN"
                              " (SELECT SEQUENCIAL_NOTA_ENTRADA FROM ORVIK_MAT__ORDEM_COMPRA_ENTREGUE"
                              "   WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2);"
                              "UPDATE ORVIK_FIS__PERIODO_CONTABIL SET FECHADO = 1 WHERE CODIGO_EMPRESA = %3;")
                   .arg(cancelledNote.year).arg(cancelledNote.number).arg(closedToday.company),
               QStringLiteral("UPDATE orvik_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada IN"
                              " (SELECT sequencial_nota_entrada FROM orvik_mat.ordem_compra_entregue"
                              "   WHERE ano_ordem_compra = %1 AND numero_ordem_compra = %2);"
                              "UPDATE orvik_fis.periodo_contabil SET fechado = 1 WHERE codigo_empresa = %3;")
                   .arg(cancelledNote.year).arg(cancelledNote.number).arg(closedToday.company));

    const std::vector<Order> orders{postedInClosedPeriod, cancelledNote, closedToday};
    const QStringList before = orderRows(file, orders);
    ASSERT_EQ(orderRows(serverDb(), orders), before);
    struct Case {
        const char* what;
        std::function<Outcome(const QString&)> run;
        const char* message;
    };
    const Case cases[] = {
        {"reversal in a closed period", [&](const QString& d) { return reopen(postedInClosedPeriod, d); }, "ORA-20900: CTB_ONLINE: "},
        {"cancelled entry note", [&](const QString& d) { return writeOff(cancelledNote, d); }, "ORA-20102: "},
        {"write-off in a closed period", [&](const QString& d) { return writeOff(closedToday, d); }, "ORA-20900: CTB_ONLINE: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome onFile = c.run(file);
        const Outcome onServer = c.run(serverDb());
        EXPECT_EQ(onFile.code, 1);
        EXPECT_EQ(onServer.code, 1);
        EXPECT_TRUE(onFile.err.contains(QString::fromUtf8(c.message))) << onFile.err.toStdString();
        EXPECT_EQ(onServer.err, onFile.err);
    }
    EXPECT_EQ(orderRows(file, orders), before);
    EXPECT_EQ(orderRows(serverDb(), orders), before);

    // On the server a buyer without the update right is refused by the server itself, and the refusal
    // leaves the order's entry notes unvalidated too: the write-off is one transaction. (Without
    // divergences, so not the order whose note was cancelled above.)
    const Order ofConsulta = pick([](const QStringList& c) {
        return open(c) && notes(c) > 0 && divergences(c) == 0 && (c[0] == QLatin1String("1") || c[0] == QLatin1String("3"));
    });
    const QStringList untouched = orderRows(serverDb(), {ofConsulta});
    EXPECT_EQ(cli({QStringLiteral("write-off"), QStringLiteral("--order"), ofConsulta.key(), QStringLiteral("--justification"), kJustification},
                  serverDb(), QStringLiteral("CONSULTA")).code,
              1);
    EXPECT_EQ(orderRows(serverDb(), {ofConsulta}), untouched);
}

// As the error screen does after an accounting failure: record the session's inconsistencies, list them,
// clear them. They outlive the failed statement's rollback, belong to the session that failed, and a
// repeated failure lists them once.
TEST_F(PgWriteOff, AccountingInconsistenciesAreKeptForTheSessionThatFailed)
{
    const Order order = pick([&](const QStringList& c) { return !writtenOff(c).isEmpty() && writtenOff(c) < closedBefore(); });
    const QVariantMap key{{QStringLiteral("ano"), double(order.year)}, {QStringLiteral("nro_compra"), double(order.number)}};
    const QString reversal = QStringLiteral("update /*PRG#1590*/ orvik_mat.ordem_compra set data_baixa = null, usuario_baixa = null,"
                                            " justificativa_baixa = null where ano_ordem_compra = :ano and numero_ordem_compra = :nro_compra");
    const QString grava = QStringLiteral("BEGIN  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    const QString zera = QStringLiteral("BEGIN  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                                        "  DELETE ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    const QString list = QStringLiteral("select i.codigo_empresa, i.chave, i.especie, i.documento, to_char(i.data, 'DD/MM/YYYY') data,"
                                        " substr(i.descricao_erro, 1, 250) descricao from orvik_fis.inconsistencia_contabilizacao i"
                                        " order by i.data, i.especie");
    auto failing = [&](const QString& name) {
        try {
            exec(reversal, key, name);
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
        return QString();
    };

    QStringList seen[2];
    int engine = 0;
    for (const QString& database : {file, serverDb()}) {
        SCOPED_TRACE(database.toStdString());
        auto mine = connect(database, QStringLiteral("Mine"));
        auto other = connect(database, QStringLiteral("Other"));
        EXPECT_TRUE(failing(QStringLiteral("Mine")).contains(QStringLiteral("CTB_ONLINE")));
        EXPECT_TRUE(failing(QStringLiteral("Mine")).contains(QStringLiteral("CTB_ONLINE")));
        exec(grava, {}, QStringLiteral("Other"));
        EXPECT_TRUE(rows(list, {}, QStringLiteral("Other")).isEmpty()) << "another session records nothing of ours";
        exec(grava, {}, QStringLiteral("Mine"));
        seen[engine++] = rows(list, {}, QStringLiteral("Mine"));
        EXPECT_TRUE(rows(list, {}, QStringLiteral("Other")).isEmpty()) << "nor lists ours";
        exec(zera, {}, QStringLiteral("Mine"));
        EXPECT_TRUE(rows(list, {}, QStringLiteral("Mine")).isEmpty());
        // Cleared: nothing waits to be recorded again.
        exec(grava, {}, QStringLiteral("Mine"));
        EXPECT_TRUE(rows(list, {}, QStringLiteral("Mine")).isEmpty());
    }
    ASSERT_EQ(seen[0].size(), 1) << seen[0].join(u'\n').toStdString();
    EXPECT_TRUE(seen[0][0].contains(QStringLiteral("|OC|") + order.key() + u'|')) << seen[0][0].toStdString();
    EXPECT_TRUE(seen[0][0].contains(QStringLiteral("Estorno da baixa da ordem de compra ") + order.key()));
    EXPECT_EQ(seen[1], seen[0]);

    // A server where they cannot be kept aside still refuses the reversal, and says why in plain words.
    server->exec(QStringLiteral("DROP EXTENSION dblink"));
    auto mine = connect(serverDb(), QStringLiteral("Mine"));
    const QString plain = failing(QStringLiteral("Mine"));
    EXPECT_TRUE(plain.startsWith(QStringLiteral("ORA-20900: Estorno da baixa da ordem de compra ") + order.key())) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("CTB_ONLINE")));
    EXPECT_FALSE(orderRows(serverDb(), {order}).first().contains(QStringLiteral("|NULL|NULL|NULL|")));
}

// Buyers' processes at once on the server: write-offs, reversals (some refused by the accounting) and
// deliveries of the same orders. The only failures are the rules' own refusals, and the rows agree with
// each other at the end.
TEST_F(PgWriteOff, SeveralBuyersWriteOffReopenAndAddDeliveriesAtOnce)
{
    const QString closed = closedBefore();
    const Order first = pick([](const QStringList& c) { return open(c) && notes(c) > 0; });
    const Order second = pick([&](const QStringList& c) { return open(c) && redispatched(c); });
    const Order reopened = pick([&](const QStringList& c) { return !writtenOff(c).isEmpty() && writtenOff(c) >= closed; });
    const Order postedInClosedPeriod = pick([&](const QStringList& c) { return !writtenOff(c).isEmpty() && writtenOff(c) < closed; });
    auto d = connect(file);
    const QStringList item = rows(QStringLiteral("SELECT I.ID_ITEM_COMPRA, I.QUANTIDADE FROM ORVIK_MAT.ITEM_COMPRA I"
                                                 " WHERE I.ANO_ORDEM_COMPRA = :ANO AND I.NUMERO_ORDEM_COMPRA = :NUMERO AND I.APROVADO = 1"
                                                 "   AND I.QUANTIDADE = TRUNC(I.QUANTIDADE) AND I.QUANTIDADE BETWEEN 2 AND 6"
                                                 "   AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA F"
                                                 "                    WHERE F.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)"
                                                 " ORDER BY I.ID_ITEM_COMPRA"),
                                  {{QStringLiteral("ANO"), double(first.year)}, {QStringLiteral("NUMERO"), double(first.number)}});
    d.reset();
    ASSERT_FALSE(item.isEmpty()) << "no item of " << first.key().toStdString() << " to add deliveries to";
    const QString itemId = item[0].section(u'|', 0, 0);
    const int ordered = int(item[0].section(u'|', 1, 1).toDouble());

    const QStringList deliveries{QStringLiteral("deliveries"), QStringLiteral("--order"), first.key(), QStringLiteral("--add"),
                                 QStringLiteral("--item"), itemId, QStringLiteral("--quantity"), QStringLiteral("1"),
                                 QStringLiteral("--date"), kToday.addDays(20).toString(QStringLiteral("dd/MM/yyyy"))};
    enum Kind { WriteOffFirst, WriteOffSecond, ReopenSecond, Reopen, ReopenClosed, Delivery };
    std::vector<std::pair<Kind, std::function<Outcome()>>> jobs;
    for (int i = 0; i < 3; ++i) {
        jobs.emplace_back(WriteOffFirst, [&] { return writeOff(first, serverDb()); });
        jobs.emplace_back(WriteOffSecond, [&] { return writeOff(second, serverDb()); });
        jobs.emplace_back(Reopen, [&] { return reopen(reopened, serverDb()); });
    }
    for (int i = 0; i < 2; ++i) {
        jobs.emplace_back(ReopenSecond, [&] { return reopen(second, serverDb()); });
        jobs.emplace_back(ReopenClosed, [&] { return reopen(postedInClosedPeriod, serverDb()); });
    }
    for (int i = 0; i < ordered + 2; ++i)
        jobs.emplace_back(Delivery, [&] { return cli(deliveries, serverDb()); });

    std::vector<Outcome> results(jobs.size());
    std::vector<std::thread> threads;
    for (size_t j = 0; j < jobs.size(); ++j)
        threads.emplace_back([&, j] { results[j] = jobs[j].second(); });
    for (auto& t : threads)
        t.join();

    int added = 0, firstWrittenOff = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const Outcome& r = results[j];
        const Kind kind = jobs[j].first;
        if (kind == ReopenClosed) {
            // The accounting refuses every one of them, each with its own message.
            EXPECT_TRUE(r.code == 1 && r.err.contains(QStringLiteral("ORA-20900: CTB_ONLINE: "))) << r.err.toStdString();
            continue;
        }
        if (r.code == 0) {
            added += kind == Delivery;
            firstWrittenOff += kind == WriteOffFirst;
            continue;
        }
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        const bool refusal = r.err.contains(QStringLiteral("não pode ser baixada")) || r.err.contains(QStringLiteral("não está baixada"))
            || r.err.contains(QStringLiteral("não pode ultrapassar a quantidade"));
        EXPECT_TRUE(refusal) << r.err.toStdString();
    }
    EXPECT_EQ(added, ordered);
    EXPECT_GE(firstWrittenOff, 1);

    // Only write-offs of the first order, only reversals of the reopened one; every order's write-off
    // columns set or cleared together, with the redispatch letter that goes with them.
    const QStringList after = orderRows(serverDb(), {first, second, reopened, postedInClosedPeriod});
    auto orderLine = [&](int n) {
        const QString prefix = QStringList{first.key(), second.key(), reopened.key(), postedInClosedPeriod.key()}[n].replace(u'/', u'|') + u'|';
        for (const QString& line : after)
            if (line.startsWith(prefix))
                return line;
        return QString();
    };
    const QString writeOffColumns = kToday.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("|COMPRADOR|") + kJustification;
    EXPECT_TRUE(orderLine(0).contains(writeOffColumns)) << orderLine(0).toStdString();
    EXPECT_TRUE(orderLine(2).contains(QStringLiteral("|NULL|NULL|NULL|"))) << orderLine(2).toStdString();
    EXPECT_FALSE(orderLine(3).contains(QStringLiteral("|NULL|NULL|NULL|"))) << orderLine(3).toStdString();
    const QString s = orderLine(1);
    EXPECT_TRUE(s.endsWith(writeOffColumns + QStringLiteral("|C")) || (s.contains(QStringLiteral("|NULL|NULL|NULL|")) && !s.endsWith(u'C')))
        << s.toStdString();

    auto conn = connect(serverDb());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(QUANTIDADE) FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA WHERE ID_ITEM_COMPRA = :ID"),
                   {{QStringLiteral("ID"), itemId.toDouble()}}),
              QStringList{QStringLiteral("%1|%1").arg(ordered)});
    // Across the whole database: no order half written off, no note closed without its user and date.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA"
                                  " WHERE (DATA_BAIXA IS NULL AND (USUARIO_BAIXA IS NOT NULL OR JUSTIFICATIVA_BAIXA IS NOT NULL))"
                                  "    OR (DATA_BAIXA IS NOT NULL AND (USUARIO_BAIXA IS NULL OR JUSTIFICATIVA_BAIXA IS NULL))")),
              QStringList{QStringLiteral("0")});
}

} // namespace
