// Batch output: a large result written once as csv by the code of the command-line listings (forward-only
// query, fields, the listings' csv rules), against csv_reference, a small C program that steps the same
// translated statement with the SQLite C API and prints the same text from C values. Both write to a file;
// the CPU time of each (user + system: the machine is shared) is compared per round, the min / median of
// the ratios printed, and the two files must hold the same bytes.
//   bench_batch_csv [rows] [rounds]   (default 1000000 rows of the detail's columns, 3 rounds)
#include "apps/followup-cli/CliDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/oracle/Translator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The detail's columns: keys, document, company, dates, delay and money, the index and the observation
// (sometimes with a comma or a quote, sometimes empty), the supplier's name.
const char* kSelect = "SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, ORDEM_COMPRA, DOCUMENTO, CODIGO_EMPRESA, DATA_EMISSAO,"
                      " PREVISAO_ENTREGA, ATRASO, VALOR_TOTAL, VALOR_PENDENTE, DESCRICAO_INDICE, OBSERVACAO_FOLLOWUP,"
                      " NOME_FORNECEDOR FROM DETALHE ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA";
const char* kKinds = "IISSIDDFFFSSS";

void makeData(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    const QByteArray sql = QStringLiteral(
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE DETALHE (ANO_ORDEM_COMPRA INTEGER, NUMERO_ORDEM_COMPRA INTEGER, ORDEM_COMPRA VARCHAR2(20),"
        " DOCUMENTO VARCHAR2(20), CODIGO_EMPRESA INTEGER, DATA_EMISSAO DATE, PREVISAO_ENTREGA DATE, ATRASO NUMBER,"
        " VALOR_TOTAL NUMBER, VALOR_PENDENTE NUMBER, DESCRICAO_INDICE VARCHAR2(40), OBSERVACAO_FOLLOWUP VARCHAR2(250),"
        " NOME_FORNECEDOR VARCHAR2(60), PRIMARY KEY (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA));"
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1)"
        " INSERT INTO DETALHE SELECT 2020 + n % 6, n, (2020 + n % 6) || '/' || n, 'NF-' || (n * 7 % 100000),"
        " 1 + n % 4, 44000 + n % 900, 44030 + n % 950, CASE WHEN n % 3 = 0 THEN n % 120 ELSE 0 END,"
        " round((n % 100000) * 13.37, 2), CASE WHEN n % 5 = 0 THEN NULL ELSE round((n % 7777) * 3.1, 2) END,"
        " CASE n % 3 WHEN 0 THEN 'Real' WHEN 1 THEN 'Dólar' ELSE 'Euro' END,"
        " CASE WHEN n % 10 = 0 THEN NULL WHEN n % 10 = 1 THEN 'entrega parcial, falta ' || n % 50"
        "      WHEN n % 10 = 2 THEN 'ligar para o \"setor\" de compras' ELSE 'Observação da ordem ' || n END,"
        " 'Fornecedor ' || (n % 400) || ' Ltda' FROM s;")
                              .arg(rows)
                              .toUtf8();
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK
        || sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench_batch_csv: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_close(db);
}

double cpuSeconds(const rusage& u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The listing's code: the query as a command opens it, written as the csv of followup-cli --format csv.
double ours(const QString& outPath)
{
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    {
        db::Query q;
        q.setSql(QString::fromLatin1(kSelect));
        q.open();
        QFile file(outPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "bench_batch_csv: cannot write %s\n", qPrintable(outPath));
            std::exit(1);
        }
        QTextStream s(&file);
        cli::writeDataset(q, QStringLiteral("csv"), s);
    }
    getrusage(RUSAGE_SELF, &after);
    return cpuSeconds(after) - cpuSeconds(before);
}

double reference(const QString& dbPath, const QByteArray& sql, const QString& outPath)
{
    const QByteArray db = dbPath.toUtf8(), out = outPath.toUtf8();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0)
            _exit(126);
        execl(CSV_REFERENCE_PATH, "csv_reference", db.constData(), sql.constData(), kKinds, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (pid < 0 || wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_batch_csv: csv_reference failed (status %d)\n", status);
        std::exit(1);
    }
    return cpuSeconds(u);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("batch.db"));
    std::printf("building %d rows of the detail's columns...\n", rows);
    makeData(path, rows);
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path});
    database.open();

    const QByteArray sql = db::oracle::translateForSqlite(QString::fromLatin1(kSelect))->sql.toUtf8();
    const QString oursOut = dir.filePath(QStringLiteral("ours.csv")), refOut = dir.filePath(QStringLiteral("reference.csv"));
    reference(path, sql, refOut);   // the file into the OS cache, for both sides alike
    std::vector<double> ratios, oursTimes, refTimes;
    for (int round = 0; round < rounds; ++round) {
        const double r = reference(path, sql, refOut);
        const double o = ours(oursOut);
        refTimes.push_back(r);
        oursTimes.push_back(o);
        ratios.push_back(o / r);
    }
    const QByteArray a = contents(oursOut), b = contents(refOut);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("csv of %d rows, %d rounds (process CPU time, best / median):\n", rows, rounds);
    std::printf("C API reference (csv_reference):   %8.1f / %8.1f ms\n", best(refTimes) * 1e3, median(refTimes) * 1e3);
    std::printf("listing's csv (forward-only Query): %8.1f / %8.1f ms\n", best(oursTimes) * 1e3, median(oursTimes) * 1e3);
    std::printf("ratio listing / reference:          %8.2f / %8.2f (min / median per round; target <= 1.25)\n", best(ratios),
                median(ratios));
    std::printf("same text: %s (%lld bytes)\n", a == b ? "yes" : "NO", static_cast<long long>(a.size()));
    return a == b ? 0 : 1;
}
