// TO_CHAR and TO_DATE formats, through SQL as the screens use them.
#include "OracleTestDb.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <gtest/gtest.h>

namespace {

// Pairs an Oracle expression with the text it must give; the expression is placed in a SELECT from
// DUAL, so it passes through the translation too.
struct Case {
    const char* expr;
    const char* expected;   // NULL result as "NULL"
};

QString value(OracleTestDb& db, const char* expr)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(expr)));
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

TEST(OracleFormats, NumbersAsOracleWritesThem)
{
    OracleTestDb db;
    // Without FM a place is kept for the sign: 5 gives " 05" and -5 gives "-05". 105 does not fit
    // two digits, so the whole width of three becomes "#". In the NLS argument the first character
    // is the decimal mark and the second the group mark. 2.675 lies slightly below its decimal
    // value as a double, so rounding the binary number would give 2.67 instead of 2.68.
    const Case cases[] = {
        {"TO_CHAR(5, '09')", " 05"},
        {"TRIM(TO_CHAR(5, '09'))", "05"},
        {"TO_CHAR(105, '09')", "###"},
        {"TO_CHAR(-5, '09')", "-05"},
        {"TO_CHAR(1234.5, 'FM999G999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "1.234,50"},
        {"TO_CHAR(0, 'FM999G999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "0,00"},
        {"TO_CHAR(-1234567.891, 'FM999G999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "-1.234.567,89"},
        {"TO_CHAR(2.675, 'FM990D00')", "2.68"},
        {"TO_CHAR(1234.5, '999,999.99')", "   1,234.50"},
        {"TO_CHAR(0.5)", ".5"},
        {"TO_CHAR(12)", "12"},
        {"TO_CHAR(NULL, '09')", "NULL"},
        {"TO_NUMBER('12.5') * 2", "25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(value(db, c.expr).toStdString(), c.expected);
    }
    EXPECT_THROW(value(db, "TO_NUMBER('abc')"), std::runtime_error);
    EXPECT_THROW(value(db, "TO_CHAR(1, '9X9')"), std::runtime_error);
}

TEST(OracleFormats, DatesAsOracleWritesAndReadsThem)
{
    OracleTestDb db;
    db.pinNow(45315.75);   // 24/01/2024 18:00
    // Dates are day numbers with the time as a fraction, so .75 is 18:00. "Month" is padded to
    // nine characters, hence the three spaces after January, and FM removes padding and leading
    // zeros. A time read without a date falls on the first day of the pinned month, 01/01/2024.
    const Case cases[] = {
        {"TO_CHAR(TO_DATE('05/02/2024 13:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')", "05/02/2024 13:07:09"},
        {"TO_CHAR(TO_DATE('5-2-24', 'DD-MM-RR'), 'dd/mm/yyyy')", "05/02/2024"},
        {"TO_CHAR(SYSDATE, 'FMDD/MM/YYYY')", "24/1/2024"},
        {"TO_CHAR(SYSDATE, 'Month YYYY')", "January   2024"},
        {"TO_CHAR(SYSDATE, 'DY, DD MON YYYY HH:MI AM')", "WED, 24 JAN 2024 06:00 PM"},
        {"TO_CHAR(SYSDATE, '\"dia\" D Q')", "dia 4 1"},
        {"TO_CHAR(TO_DATE('10:30', 'HH24:MI'), 'DD/MM/YYYY HH24:MI')", "01/01/2024 10:30"},
        {"TO_DATE('29/02/2024', 'DD/MM/YYYY')", "45351"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(value(db, c.expr).toStdString(), c.expected);
    }
    // In turn: a day February lacks, a month 13, text left over after the format is used up, and
    // an unknown format element. None may be quietly adjusted or ignored.
    const char* invalid[] = {"TO_DATE('31/02/2024', 'DD/MM/YYYY')", "TO_DATE('01/13/2024', 'DD/MM/YYYY')",
                             "TO_DATE('01/01/2024 x', 'DD/MM/YYYY')", "TO_CHAR(SYSDATE, 'QQQ XYZ')"};
    for (const char* expr : invalid)
        EXPECT_THROW(value(db, expr), std::runtime_error) << expr;

    // The session's language parameters, as the server's SET_NLS_PARAMETERS records them, choose month
    // names and the numeric characters; an explicit third argument still wins.
    db::sqlite::state(db.handle()).values.insert(QStringLiteral("sessao.nls"),
        QStringList{QStringLiteral("NLS_NUMERIC_CHARACTERS=,."), QStringLiteral("NLS_LANGUAGE=BRAZILIAN PORTUGUESE")});
    // The quoted "de" is copied as it stands, and FM drops the padding after the month name.
    EXPECT_EQ(value(db, "TO_CHAR(SYSDATE, 'FMDD \"de\" Month')").toStdString(), "24 de Janeiro");
    EXPECT_EQ(value(db, "TO_CHAR(1234.5, 'FM999G990D00')").toStdString(), "1.234,50");
    // Here the argument swaps the marks back, so the session's comma does not reach the result.
    EXPECT_EQ(value(db, "TO_CHAR(1234.5, 'FM999G990D00', 'NLS_NUMERIC_CHARACTERS=''.,''')").toStdString(), "1,234.50");
}

} // namespace
