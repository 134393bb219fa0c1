/*
 * Writes a workbook through libxlsxwriter, loaded when a Workbook is built, and exports a query
 * with it. The constructor reserves a temporary file in the target's folder and opens the
 * library's workbook on it; cell calls then address sheets by the index addSheet() returned. The
 * first cell error is kept in Private until save() closes the workbook and renames the file over
 * the target. save() must be the last call, as closing frees the workbook and its sheets.
 */
#include "platform/report/Spreadsheet.h"
#include "platform/report/Errors.h"
#include "platform/report/Xlsx.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <sys/stat.h>

namespace report {

namespace {

QFile::Permissions newFilePermissions()
{
    // umask() gives the old mask only by setting a new one, so it is put back at once. A mask of
    // 022 leaves 0666 & ~022 = 0644: the owner reads and writes, others read.
    const mode_t mask = umask(0);
    umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions p;
    // Qt's flags do not share the values of the mode bits, and it tells the file's owner from the
    // current user, so each owner bit sets two flags.
    const std::pair<mode_t, QFile::Permissions> bits[] = {
        {S_IRUSR, QFile::ReadOwner | QFile::ReadUser}, {S_IWUSR, QFile::WriteOwner | QFile::WriteUser},
        {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup}, {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}};
    for (const auto& [bit, perm] : bits)
        if (mode & bit)
            p |= perm;
    return p;
}

} // namespace

struct Workbook::Private {
    const xlsx::Api* x = nullptr;
    QString path;
    QString temp;
    // Null once save() has taken it, which tells the destructor that nothing is left to discard.
    lxw_workbook* book = nullptr;
    // Owned by the workbook and freed with it; the position here is the sheet number callers use.
    std::vector<lxw_worksheet*> sheets;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_error firstError = LXW_NO_ERROR;

    ReportError fail(const QString& why) const
    {
        return ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, why));
    }
    void check(lxw_error e)
    {
        // Cell errors are kept and reported at save, so one bad cell does not leave half a sheet unnoticed.
        if (e != LXW_NO_ERROR && firstError == LXW_NO_ERROR)
            firstError = e;
    }
    // A wrong sheet number throws at once, unlike a cell error, which waits for save().
    lxw_worksheet* sheet(int i) const
    {
        if (i < 0 || i >= int(sheets.size()))
            throw ReportError(QStringLiteral("Planilha inexistente: %1").arg(i));
        return sheets[size_t(i)];
    }
};

Workbook::Workbook(const QString& path) : d(std::make_unique<Private>())
{
    d->path = path;
    QString missing;
    // Loaded before any file is created, so a failure here leaves nothing on disk.
    d->x = xlsx::load(&missing);
    if (!d->x)
        throw d->fail(QStringLiteral("a biblioteca de planilhas (libxlsxwriter) não pôde ser carregada: %1").arg(missing));
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        throw d->fail(QStringLiteral("a pasta \"%1\" não existe.").arg(folder.path()));
    // A name of our own in the target folder, so the final rename never crosses file systems.
    QTemporaryFile reserve(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!reserve.open())
        throw d->fail(reserve.errorString());
    // The file must outlive this object, since the library reopens it by name; removing it is now
    // up to this class.
    reserve.setAutoRemove(false);
    d->temp = reserve.fileName();
    reserve.close();
    d->book = d->x->workbook_new(QFile::encodeName(d->temp).constData());
    if (!d->book) {
        // A constructor that throws gets no destructor call, so the temporary file is removed
        // here.
        QFile::remove(d->temp);
        throw d->fail(QStringLiteral("falha ao criar a planilha."));
    }
    d->date = d->x->workbook_add_format(d->book);
    d->x->format_set_num_format(d->date, "dd/mm/yyyy");
    d->dateTime = d->x->workbook_add_format(d->book);
    d->x->format_set_num_format(d->dateTime, "dd/mm/yyyy hh:mm");
}

Workbook::~Workbook()
{
    // Closing is what frees the library's workbook; it also writes the file, hence the removal
    // afterwards.
    if (d->book) {
        d->x->workbook_close(d->book);
        QFile::remove(d->temp);
    }
}

int Workbook::addSheet(const QString& name)
{
    const QByteArray n = name.toUtf8();
    lxw_worksheet* s = d->x->workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : n.constData());
    if (!s)
        throw d->fail(QStringLiteral("nome de planilha inválido: %1").arg(name));
    d->sheets.push_back(s);
    return int(d->sheets.size()) - 1;
}

void Workbook::number(int sheet, int row, int col, double value)
{
    d->check(d->x->worksheet_write_number(d->sheet(sheet), lxw_row_t(row), lxw_col_t(col), value, nullptr));
}

void Workbook::text(int sheet, int row, int col, const QString& value)
{
    // The cell is left unwritten, so it stays blank instead of holding an empty string.
    if (value.isEmpty())
        return;
    d->check(d->x->worksheet_write_string(d->sheet(sheet), lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(), nullptr));
}

void Workbook::dateTime(int sheet, int row, int col, const QDateTime& value)
{
    if (!value.isValid())
        return;
    const QDate dt = value.date();
    const QTime tm = value.time();
    // Milliseconds become a fraction of the seconds: 12 s and 500 ms give 12.5.
    lxw_datetime v{dt.year(), dt.month(), dt.day(), tm.hour(), tm.minute(), tm.second() + tm.msec() / 1000.0};
    // Exactly midnight counts as no time, so such a value shows as a date alone even from a
    // date-time field.
    const bool timed = tm != QTime(0, 0);
    d->check(d->x->worksheet_write_datetime(d->sheet(sheet), lxw_row_t(row), lxw_col_t(col), &v,
                                      timed ? d->dateTime : d->date));
}

void Workbook::columnWidth(int sheet, int col, double characters)
{
    d->check(d->x->worksheet_set_column(d->sheet(sheet), lxw_col_t(col), lxw_col_t(col), characters, nullptr));
}

void Workbook::save()
{
    lxw_workbook* book = d->book;
    // Cleared first because workbook_close() frees the book: the destructor must not close it
    // again if this function throws.
    d->book = nullptr;
    const lxw_error closed = d->x->workbook_close(book);
    // A cell error takes precedence over the result of closing, and either one stops the target
    // from being replaced.
    const lxw_error e = d->firstError != LXW_NO_ERROR ? d->firstError : closed;
    if (e != LXW_NO_ERROR) {
        QFile::remove(d->temp);
        throw d->fail(QString::fromUtf8(d->x->lxw_strerror(e)));
    }
    // The temporary file is private; the spreadsheet gets the permissions of the file it replaces, or
    // those of a new file.
    QFile::Permissions permissions = QFileInfo::exists(d->path) ? QFile::permissions(d->path) : newFilePermissions();
    // Set before the rename, so the file never appears under its final name with the temporary
    // file's permissions.
    QFile::setPermissions(d->temp, permissions);
    // std::rename() replaces an existing target, which QFile::rename() refuses to do.
    if (std::rename(QFile::encodeName(d->temp).constData(), QFile::encodeName(d->path).constData()) != 0) {
        // Read before the removal below, which may change errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(d->temp);
        throw d->fail(why);
    }
}

// Moves the query's own cursor and leaves it at the end. If anything throws before save(), the
// Workbook destructor discards the temporary file and an existing target stays as it was.
void writeDatasetXlsx(db::Query& q, const QString& path)
{
    Workbook book(path);
    const int sheet = book.addSheet(QStringLiteral("Relatório"));
    book.addSheet();
    const QList<db::Field*> fields = q.fields();
    for (int c = 0; c < fields.size(); ++c)
        book.text(sheet, 0, c, fields[c]->label());
    int row = 1;
    for (q.first(); !q.eof(); q.next(), ++row) {
        for (int c = 0; c < fields.size(); ++c) {
            const db::Field& f = *fields[c];
            // A null leaves a blank cell, distinct from a 0 or an empty date.
            if (f.isNull())
                continue;
            switch (f.dataType()) {
            case db::FieldType::Float:
                book.number(sheet, row, c, f.asFloat());
                break;
            case db::FieldType::Integer:
                // Numeric cells hold doubles, so integers are exact up to 2^53.
                book.number(sheet, row, c, double(f.asInteger()));
                break;
            case db::FieldType::Date:
            case db::FieldType::DateTime:
                book.dateTime(sheet, row, c, f.asDateTime());
                break;
            default:
                book.text(sheet, row, c, f.displayText());
                break;
            }
        }
    }
    book.save();
}

} // namespace report
