// The follow-up computes each order's index conversion factor with two server-side functions per row.
// This measures that against the same rules written as correlated sub-queries (what a view would do),
// on the same file in the same run, and prints both times and their ratio.
//   bench_erpdb_objects [orders] [runs]   (default 50000 orders, best of 3 runs)
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>

namespace {

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err);
        std::exit(1);
    }
}

// CPU time of this thread in ms: the machine is shared with builds, so wall time would mostly measure them.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double run(sqlite3* db, const char* sql, double* sum)
{
    const double start = cpuMs();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (sqlite3_step(st) != SQLITE_ROW) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    *sum = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return cpuMs() - start;
}

} // namespace

int main(int argc, char** argv)
{
    const int orders = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("bench.db")).toUtf8().constData(), &db);
    erpdb::createSchema(db);
    exec(db, "BEGIN");
    exec(db, "INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('BENCH', 1);"
             "INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE, DESCRICAO, MOEDA_NACIONAL) VALUES (1, 'Real', 1), (2, 'Dólar', 0);"
             "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (1, 'Boleto');");
    exec(db, "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 729)"
             " INSERT INTO ORVIK_FIN__INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) SELECT 2, 45000 + n, 5 + n / 1000.0 FROM d");
    char sql[1024];
    std::snprintf(sql, sizeof sql,
                  "WITH RECURSIVE o(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM o WHERE n < %d)"
                  " INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA,"
                  " CODIGO_FORNECEDOR, CODIGO_INDICE, DATA_EMISSAO) SELECT 2024, n, 1, 1, 1 + n %% 2, 45000 + n %% 700 FROM o",
                  orders);
    exec(db, sql);
    exec(db, "INSERT INTO ORVIK_MAT__PAGAMENTO_ORDEM (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA)"
             " SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, 1, DATA_EMISSAO + 30 * k.k"
             " FROM ORVIK_MAT__ORDEM_COMPRA, (SELECT 1 k UNION ALL SELECT 2 UNION ALL SELECT 3) k");
    exec(db, "COMMIT; ANALYZE");
    db::sqlite::state(db).user = QStringLiteral("BENCH");
    erpdb::prepareConnection(db);

    const char* ours =
        "SELECT SUM(COALESCE(ORVIK_FIN__VALOR_INDICE_FUTURO(O.CODIGO_INDICE,"
        " ORVIK_MAT__PKG_ORDEM_COMPRA__MAIOR_DATA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA), O.DATA_EMISSAO), 1))"
        " FROM ORVIK_MAT__ORDEM_COMPRA O";
    // The same rules as sub-queries: latest value on or before the date, else the earliest value.
    const char* reference =
        "SELECT SUM(COALESCE(CASE WHEN I.MOEDA_NACIONAL = 1 THEN NULL ELSE COALESCE("
        "   (SELECT V.VALOR FROM ORVIK_FIN__INDICE_VALOR V WHERE V.CODIGO_INDICE = X.CODIGO_INDICE"
        "     AND V.DATA < CAST(X.D AS INTEGER) + 1 ORDER BY V.DATA DESC LIMIT 1),"
        "   (SELECT V.VALOR FROM ORVIK_FIN__INDICE_VALOR V WHERE V.CODIGO_INDICE = X.CODIGO_INDICE ORDER BY V.DATA LIMIT 1))"
        " END, 1))"
        " FROM (SELECT O.CODIGO_INDICE, COALESCE((SELECT MAX(P.DATA) FROM ORVIK_MAT__PAGAMENTO_ORDEM P"
        "        WHERE P.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND P.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA),"
        "        O.DATA_EMISSAO) D FROM ORVIK_MAT__ORDEM_COMPRA O) X"
        " LEFT JOIN ORVIK_FIN__INDICE I ON I.CODIGO_INDICE = X.CODIGO_INDICE";

    double a = 0, b = 0;
    double ms = 1e300, refMs = 1e300;
    for (int i = 0; i < runs; ++i) {
        ms = std::min(ms, run(db, ours, &a));
        refMs = std::min(refMs, run(db, reference, &b));
    }
    std::printf("index conversion factor over %d orders: server functions %.1f ms, plain SQL %.1f ms (CPU), ratio %.2f%s\n",
                orders, ms, refMs, ms / refMs, a == b ? "" : " (SUMS DIFFER)");
    db::sqlite::dropState(db);
    sqlite3_close(db);
    return a == b ? 0 : 1;
}
