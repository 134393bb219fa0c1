#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "erpdb/ServerObjects.h"
#include "platform/db/Database.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Number.h"
#include "platform/db/Query.h"
#include "platform/db/postgres/PostgresDriver.h"

#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <termios.h>
#include <unistd.h>

namespace cli {

std::unique_ptr<db::Database> openAs(const QString& file, const QString& user)
{
    // The database's side: its routines on each file connection, and how statements call them on either.
    erpdb::install();
    if (db::postgres::isServerUrl(file)) {
        // A server: the user is the database role; its password comes from PGPASSWORD or PGPASSFILE.
        auto database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=%1").arg(file), QStringLiteral("USER NAME=%1").arg(user)});
        try {
            database->open();
        } catch (const db::DatabaseError& e) {
            throw std::runtime_error(QStringLiteral("%1: %2").arg(file.section(u'?', 0, 0), e.message().simplified()).toStdString());
        }
        return database;
    }
    // Only demo-db makes a database: a missing or empty file is refused here, never created, and a file
    // that is not ours is refused before anything is written to it.
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        throw std::runtime_error(QStringLiteral("não foi possível abrir o banco de dados: %1").arg(file).toStdString());
    auto database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    database->setParams({QStringLiteral("SERVER NAME=%1").arg(info.absoluteFilePath()),
                         QStringLiteral("USER NAME=%1").arg(user)});
    try {
        database->open();
    } catch (const db::DatabaseError& e) {
        // One line that names the file, whatever part of the check refused it.
        QString message = e.message().simplified();
        if (!message.contains(info.absoluteFilePath()))
            message = QStringLiteral("%1: %2").arg(info.absoluteFilePath(), message);
        throw std::runtime_error(message.toStdString());
    }
    return database;
}

bool takeFlag(QStringList& args, const QString& name)
{
    return args.removeAll(QStringLiteral("--") + name) > 0;
}

QDate serverDate()
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.addField(QStringLiteral("Data"), db::FieldType::DateTime);
    q.open();
    return q.field(0).asDateTime().date();
}

double number(const Options& opts, const QString& name, double fallback)
{
    if (!opts.has(name))
        return fallback;
    bool ok = false;
    const double v = db::parseNumber(opts.text(name), &ok);
    if (!ok || !std::isfinite(v))
        throw UsageError(QStringLiteral("--%1 deve ser um número: %2").arg(name, opts.text(name)));
    return v;
}

QDate date(const Options& opts, const QString& name, const QDate& fallback)
{
    if (!opts.has(name))
        return fallback;
    const QDateTime dt = db::parseDateTime(opts.text(name));
    if (!dt.isValid())
        throw UsageError(QStringLiteral("--%1 deve ser uma data dd/mm/aaaa: %2").arg(name, opts.text(name)));
    return dt.date();
}

void orderKey(const QString& text, double& year, double& number)
{
    // Whole numbers of a sane size: "1e30" or a fraction names no order (and would print as nonsense).
    const QStringList parts = text.split(QLatin1Char('/'));
    bool okYear = false, okNumber = false;
    if (parts.size() == 2) {
        const qint64 y = parts[0].trimmed().toLongLong(&okYear);
        const qint64 n = parts[1].trimmed().toLongLong(&okNumber);
        okYear = okYear && y >= 1 && y <= 9999;
        okNumber = okNumber && n >= 1 && n <= 999999999999LL;
        year = double(y);
        number = double(n);
    }
    if (!okYear || !okNumber)
        throw UsageError(QStringLiteral("a ordem deve ser ANO/NÚMERO: %1").arg(text));
}

QString checkedFormat(const Options& opts)
{
    const QString format = opts.text(QStringLiteral("format"), QStringLiteral("table"));
    if (format != QLatin1String("csv") && format != QLatin1String("table"))
        throw UsageError(QStringLiteral("--format deve ser csv ou table: %1").arg(format));
    return format;
}

namespace {

// dd/mm/yyyy, as QDate::toString would write it, without reading a format for every date of a listing.
QString dayMonthYear(const QDate& d)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    QString out(10, Qt::Uninitialized);
    QChar* p = out.data();
    auto put = [&p](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            p[i] = QChar(u'0' + value % 10);
        p += digits;
    };
    put(d.day(), 2);
    *p++ = u'/';
    put(d.month(), 2);
    *p++ = u'/';
    put(d.year(), 4);
    return out;
}

QString csvValue(const db::Field& f)
{
    if (f.isNull())
        return QString();
    switch (f.dataType()) {
    case db::FieldType::Integer:
        return QString::number(f.asInteger());
    case db::FieldType::Float: {
        // At the scale the listing shows the number (its display pattern), else at twelve significant
        // digits: the same text on both engines, whose figures differ only in the binary noise of a sum or
        // a product far below those digits.
        const int decimals = db::patternDecimals(f.displayFormat);
        return decimals >= 0 ? db::textAtScale(f.asFloat(), decimals) : db::textAtDigits(f.asFloat(), 12);
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return dayMonthYear(f.asDateTime().date());
    default:
        break;
    }
    QString text = printable(f.asString(), true);
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n');
    });
    if (quoted) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// Stored passwords never leave the program, enciphered or not.
bool isSecret(const db::Field& f)
{
    return f.fieldName().compare(QLatin1String("SENHA_AUTENTICACAO"), Qt::CaseInsensitive) == 0;
}

bool rightAligned(const db::Field& f)
{
    return f.dataType() == db::FieldType::Integer || f.dataType() == db::FieldType::Float;
}

} // namespace

QString printable(const QString& text, bool keepLineBreaks)
{
    // The control characters (category Cc) are exactly U+0000-U+001F and U+007F-U+009F; most texts have
    // none and go out as they are.
    auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f); };
    if (std::none_of(text.cbegin(), text.cend(), control))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!control(c) || (keepLineBreaks && (c == QLatin1Char('\n') || c == QLatin1Char('\t'))))
            out += c;
        else
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString shown(const QString& message)
{
    return printable(db::postgres::withoutSecrets(message), true);
}

void printDataset(db::Query& q, const QString& format)
{
    QTextStream out(stdout);
    writeDataset(q, format, out);
}

void writeDataset(db::Query& q, const QString& format, QTextStream& out)
{
    // Printed once: the rows already written need not be kept.
    q.setForwardOnly(true);
    QList<db::Field*> fields = q.fields();
    fields.removeIf([](const db::Field* f) { return isSecret(*f); });
    if (format == QLatin1String("csv")) {
        QStringList header;
        for (const db::Field* f : fields)
            header << f->fieldName();
        out << header.join(QLatin1Char(',')) << "\n";
        QString line;
        for (q.first(); !q.eof(); q.next()) {
            line.clear();
            for (const db::Field* f : fields) {
                if (f != fields.front())
                    line += QLatin1Char(',');
                line += csvValue(*f);
            }
            line += QLatin1Char('\n');
            out << line;
        }
        return;
    }
    // Table: display texts, one line per row, columns as wide as their widest text.
    QList<QStringList> rows;
    QList<int> widths;
    for (const db::Field* f : fields)
        widths << int(printable(f->label()).size());
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < fields.size(); ++i) {
            const QString text = printable(fields[i]->displayText().simplified());
            row << text;
            widths[i] = std::max(widths[i], int(text.size()));
        }
        rows << row;
    }
    auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (int i = 0; i < cells.size(); ++i)
            padded << (rightAligned(*fields[i]) ? cells[i].rightJustified(widths[i]) : cells[i].leftJustified(widths[i]));
        QString text = padded.join(QStringLiteral("  "));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out << text << "\n";
    };
    QStringList header;
    for (const db::Field* f : fields)
        header << printable(f->label());
    line(header);
    for (const QStringList& row : rows)
        line(row);
}

QString readPassword()
{
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        QTextStream(stderr) << "Senha: " << Qt::flush;
    }
    const QString line = QTextStream(stdin).readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        QTextStream(stderr) << "\n" << Qt::flush;
    }
    return line;
}

} // namespace cli
