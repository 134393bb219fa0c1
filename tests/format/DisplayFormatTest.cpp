/*
 * Checks the conversion between stored values and the text shown to users, in both directions.
 * Numbers and dates are formatted through patterns, typed text is parsed back, and displayText
 * chooses the formatting from a value's field type and pattern. The cases sit in tables that pair
 * an input with its exact text, so a new rule needs only a new row. One test switches the process
 * time zone and puts it back, since dates must show the same on a day without a local midnight.
 */
#include "platform/db/DisplayFormat.h"
#include <gtest/gtest.h>
#include <ctime>

namespace {

// In a pattern ',' asks for grouping and '.' marks the decimals, while the output uses them the
// other way round: ",0.00" turns 1234.5 into "1.234,50".
struct NumberCase {
    const char* pattern;
    double value;
    const char* expected;
};

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, printsWithBrazilianSeparators)
{
    const NumberCase& c = GetParam();
    // Compared as UTF-8 std::string so that a failure prints readable text, with the pattern and
    // value beside it.
    EXPECT_EQ(db::formatNumber(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.expected)
        << "pattern \"" << c.pattern << "\" value " << c.value;
}

// '0' forces a digit and '#' shows one only when it is there, so 0.5 under ",#.##" gives ",5" and
// zero gives nothing. ';' parts the positive, negative and zero forms. In "0,00" there is no
// decimal point: 1234.5 rounds to 1235 and is grouped as "1.235", while 5 is padded to three
// digits, "005". An empty pattern prints the plain number with a decimal comma.
INSTANTIATE_TEST_SUITE_P(Patterns, NumberFormat, ::testing::Values(
    NumberCase{",0.00", 1234.5, "1.234,50"},
    NumberCase{",0.00", 0, "0,00"},
    NumberCase{",0.00", 1234567.891, "1.234.567,89"},
    NumberCase{",0.00", -1234.5, "-1.234,50"},
    NumberCase{",0.00", -0.001, "0,00"},              // no "-0,00"
    NumberCase{",#.##", 0, ""},                       // zero shows empty
    NumberCase{",#.##", 1234.5, "1.234,5"},
    NumberCase{",#.##", 0.5, ",5"},
    NumberCase{",#.##", 3, "3"},
    NumberCase{"#,0.00;-#,0.00", -2500, "-2.500,00"},
    NumberCase{"#,0.00;(#,0.00)", -2500, "(2.500,00)"},
    NumberCase{"#,0.00;-#,0.00;zero", 0, "zero"},
    NumberCase{"###,###,##0.000000", 1234.5, "1.234,500000"},
    NumberCase{"###,###,##0.000000", 0.0000004, "0,000000"},
    NumberCase{"###,###,##0.00", 987654321.125, "987.654.321,13"},
    NumberCase{"###,###,##0.00", 12345678901.0, "12.345.678.901,00"},   // more digits than placeholders
    NumberCase{"##0.00 %", 12.5, "12,50 %"},
    NumberCase{"##0.00 %", 0, "0,00 %"},
    NumberCase{"#.## Kb", 1.5, "1,5 Kb"},
    NumberCase{"#.## bytes", 1024, "1024 bytes"},
    NumberCase{"0,00", 1234.5, "1.235"},              // ',' anywhere asks for grouping
    NumberCase{"0,00", 5, "005"},
    NumberCase{"09", 5, "05"},
    NumberCase{"09", 123, "123"},
    NumberCase{"0.00", 2.345, "2,35"},                // half away from zero, not binary noise
    NumberCase{"0.00", -2.345, "-2,35"},
    NumberCase{"0.00", 0.005, "0,01"},
    NumberCase{"0", 2.5, "3"},
    NumberCase{"0", -2.5, "-3"},
    NumberCase{"0.00", 9.999, "10,00"},               // carry into the integer part
    NumberCase{"'R$ ',0.00", 10, "R$ 10,00"},
    NumberCase{"", 1234.5, "1234,5"},
    NumberCase{"", -0.25, "-0,25"},
    NumberCase{"", 7, "7"}));

TEST(DateFormat, delphiLetters)
{
    // Day, month, hour, minute and second all have one digit, so a missing or unwanted leading
    // zero is visible.
    const QDateTime dt(QDate(2024, 3, 7), QTime(9, 5, 4));
    struct { const char* pattern; const char* expected; } cases[] = {
        {"dd/mm/yyyy", "07/03/2024"},
        {"dd/mm/yyyy hh:nn", "07/03/2024 09:05"},
        {"dd/mm/yyyy hh:nn:ss", "07/03/2024 09:05:04"},
        {"hh:mm", "09:05"},                   // mm after an hour is minutes
        {"d/m/yy", "7/3/24"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::formatDateTime(dt, QString::fromLatin1(c.pattern)).toStdString(), c.expected) << c.pattern;
    EXPECT_EQ(db::formatDate(QDate(2001, 12, 31)), QStringLiteral("31/12/2001"));
    // An invalid date-time, which is how an empty value arrives, gives empty text whatever the
    // pattern.
    EXPECT_TRUE(db::formatDateTime(QDateTime(), QStringLiteral("dd/mm/yyyy")).isEmpty());
}

TEST(DateFormat, parsesDayMonthYear)
{
    // Without a time part the result is midnight. One-digit days and months are accepted, and
    // seconds are optional.
    EXPECT_EQ(db::parseDateTime(QStringLiteral("31/01/2024")), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(db::parseDateTime(QStringLiteral("1/2/2024 13:45")), QDateTime(QDate(2024, 2, 1), QTime(13, 45)));
    EXPECT_EQ(db::parseDateTime(QStringLiteral("01/02/2024 13:45:10")),
              QDateTime(QDate(2024, 2, 1), QTime(13, 45, 10)));
    // Refused input comes back as an invalid QDateTime. The list holds a blank input mask, a day
    // that February lacks, year-first order, a 31 in the month's place and an hour past 23.
    for (const char* bad : {"", "  /  /    ", "31/02/2024", "2024-01-31", "12/31/2024", "01/01/2024 25:00"})
        EXPECT_FALSE(db::parseDateTime(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST(NumberParse, brazilianSeparators)
{
    // Dots may only part groups of three digits, and the comma starts the decimals. That is why
    // "1.5" and "12.34,5" are in the refused list below, while "1234,5" without grouping is fine.
    struct { const char* text; double value; } good[] = {
        {"1.234,50", 1234.5}, {"1234,5", 1234.5}, {"-1.234.567,891", -1234567.891}, {"42", 42}, {",5", 0.5},
        {" 7 ", 7},
    };
    for (const auto& c : good) {
        // Starts at the opposite of the expected result, here and in the loop below, so a parser
        // that forgets to set the flag fails the test.
        bool ok = false;
        EXPECT_DOUBLE_EQ(db::parseNumber(QString::fromLatin1(c.text), &ok), c.value) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    for (const char* bad : {"", "abc", "1.5", "1,2,3", "12.34,5", "1e5", "-"}) {
        bool ok = true;
        db::parseNumber(QString::fromLatin1(bad), &ok);
        EXPECT_FALSE(ok) << bad;
    }
}


TEST(DisplayText, oneTextPerValueWhateverShowsIt)
{
    using T = db::FieldType;
    const QDateTime midnight(QDate(2024, 3, 7), QTime(0, 0));
    const QDateTime afternoon(QDate(2024, 3, 7), QTime(15, 30, 5));
    // The type decides before the value does: the same afternoon shows its time as DateTime but
    // only the day as Date. With Unknown, the value's own kind is used. Day numbers count from
    // 30/12/1899, which makes 45358 the date 07/03/2024. Text in a number column is read with a
    // decimal point, unlike what users type.
    struct Case {
        const char* name;
        QVariant value;
        T type;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"null", QVariant(), T::Float, ",0.00", ""},
        {"whole number, no pattern", QVariant(qint64(1234567)), T::Integer, "", "1234567"},
        {"money", QVariant(1234.5), T::Float, ",0.00", "1.234,50"},
        {"fraction, no pattern", QVariant(2.5), T::Float, "", "2,5"},
        {"number column holding text", QVariant(QStringLiteral("3.25")), T::Float, ",0.00", "3,25"},
        {"date", QVariant(midnight), T::Date, "", "07/03/2024"},
        {"date-time at midnight", QVariant(midnight), T::DateTime, "", "07/03/2024"},
        {"date-time with a time", QVariant(afternoon), T::DateTime, "", "07/03/2024 15:30:05"},
        {"date keeps only the day", QVariant(afternoon), T::Date, "", "07/03/2024"},
        {"date through its pattern", QVariant(afternoon), T::DateTime, "dd/mm/yy hh:nn", "07/03/24 15:30"},
        {"stored day number", QVariant(45358.0), T::Date, "", "07/03/2024"},
        {"unknown type, date value", QVariant(afternoon), T::Unknown, "", "07/03/2024 15:30:05"},
        {"unknown type, number value", QVariant(0.1), T::Unknown, "0.00", "0,10"},
        {"text", QVariant(QStringLiteral("Parafuso")), T::String, "", "Parafuso"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::displayText(c.value, c.type, QString::fromLatin1(c.pattern)).toStdString(), c.expected) << c.name;
}

TEST(DisplayText, aDateOnTheDayClocksMovedAtMidnightStillShows)
{
    // Brazil's summer time began at 00:00 on 04/11/2018: that midnight never happened on local clocks.
    const QByteArray before = qgetenv("TZ");
    // The C library keeps the zone it read earlier, so tzset has to follow each change of TZ for
    // local time conversions to see it.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    const QString shown = db::displayText(QVariant(QDate(2018, 11, 4)), db::FieldType::Date, QString());
    // Unknown with a pattern goes through the pattern formatter, a different path from the Date
    // field above, so both are tried under this zone.
    const QString patterned = db::displayText(QVariant(QDate(2018, 11, 4)), db::FieldType::Unknown, QStringLiteral("dd/mm/yyyy"));
    // A null array means TZ was not set at all. Writing it back as an empty value would not be the
    // same state for the tests that follow.
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
    EXPECT_EQ(shown, QStringLiteral("04/11/2018"));
    EXPECT_EQ(patterned, QStringLiteral("04/11/2018"));
}

} // namespace
