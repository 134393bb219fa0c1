/*
 * Checks an output path, writes a dataset to it, and tests a company against the list the database
 * returns for the session. Failures leave as std::runtime_error with a one-line message. The path
 * check creates nothing, so it can run before the query; the write still reports its own errors.
 */
#include "apps/followup-cli/CliOutput.h"
#include "apps/followup-cli/CliDatabase.h"

#include "followup/data/ReportStatements.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <stdexcept>

namespace cli {

namespace {
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }
} // namespace

void checkOutput(const QString& out)
{
    const QFileInfo info(out);
    // A bare name such as "out.csv" resolves to the current directory.
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": a pasta \"%2\" não existe").arg(out, folder));
    if (!QFileInfo(folder).isWritable())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": sem permissão de escrita na pasta \"%2\"")
                 .arg(out, folder));
    if (info.isDir())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": é uma pasta").arg(out));
}

void writeDatasetFile(db::Query& q, const QString& format, const QString& out)
{
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": %2").arg(out, file.errorString()));
    {
        // The stream's scope ends before commit, because its destructor flushes the buffered text
        // into the file.
        QTextStream s(&file);
        writeDataset(q, format, s);
    }
    // Only commit replaces the target; an exception before it leaves an existing file as it was.
    if (!file.commit())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": %2").arg(out, file.errorString()));
}

void requirePermittedCompany(double company)
{
    db::Query q;
    q.setSql(followup::reportCompaniesSql());
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q.field(0).asFloat() == company)
            return;
    fail(QStringLiteral("empresa não permitida para o usuário: %1").arg(company));
}

} // namespace cli
