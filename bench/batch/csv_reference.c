/* The reference of bench_batch_csv: one statement stepped with the SQLite C API, its rows written as the
 * command-line listings write csv (names, then per row: integers, floats to fifteen significant digits,
 * dates dd/mm/yyyy from day numbers, texts quoted when they hold a comma, a quote or a line break, NULL
 * empty), with C values only.
 *   csv_reference DB SQL KINDS > out.csv     KINDS: one letter per column, I F D or S */
#include <math.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

static void civil(long long days, int* y, int* m, int* d)
{
    /* Day 0 is 30/12/1899; the civil-from-days algorithm counts from 01/03/0000. */
    long long z = days + 693899; /* days from 01/03/0000 */
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    *d = (int)(doy - (153 * mp + 2) / 5 + 1);
    *m = (int)(mp < 10 ? mp + 3 : mp - 9);
    *y = (int)(yoe + era * 400 + (*m <= 2));
}

static void text(FILE* out, const unsigned char* s, int n)
{
    int quote = 0;
    for (int i = 0; i < n; ++i)
        if (s[i] == ',' || s[i] == '"' || s[i] == '\n')
            quote = 1;
    if (!quote) {
        fwrite(s, 1, (size_t)n, out);
        return;
    }
    putc('"', out);
    for (int i = 0; i < n; ++i) {
        if (s[i] == '"')
            putc('"', out);
        putc(s[i], out);
    }
    putc('"', out);
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: csv_reference DB SQL KINDS\n");
        return 2;
    }
    sqlite3* db = NULL;
    sqlite3_stmt* st = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK
        || sqlite3_prepare_v2(db, argv[2], -1, &st, NULL) != SQLITE_OK) {
        fprintf(stderr, "csv_reference: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    const char* kinds = argv[3];
    const int n = sqlite3_column_count(st);
    if ((int)strlen(kinds) != n) {
        fprintf(stderr, "csv_reference: %d columns, %d kinds\n", n, (int)strlen(kinds));
        return 2;
    }
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (int c = 0; c < n; ++c)
        printf(c ? ",%s" : "%s", sqlite3_column_name(st, c));
    putchar('\n');
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (c)
                putchar(',');
            if (sqlite3_column_type(st, c) == SQLITE_NULL)
                continue;
            switch (kinds[c]) {
            case 'I': printf("%lld", (long long)sqlite3_column_int64(st, c)); break;
            case 'F': printf("%.15g", sqlite3_column_double(st, c)); break;
            case 'D': {
                int y, m, d;
                civil((long long)floor(sqlite3_column_double(st, c)), &y, &m, &d);
                printf("%02d/%02d/%04d", d, m, y);
                break;
            }
            default: text(stdout, sqlite3_column_text(st, c), sqlite3_column_bytes(st, c)); break;
            }
        }
        putchar('\n');
    }
    if (rc != SQLITE_DONE) {
        fprintf(stderr, "csv_reference: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return fflush(stdout) == 0 ? 0 : 1;
}
