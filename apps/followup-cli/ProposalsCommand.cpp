// followup-cli proposals: the suppliers' answers from the portal waiting for the buyer (or every one), and
// accepting or rejecting one as the detail's "Propostas" does.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/SupplierProposals.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTextStream>

namespace {

// The listing with the answer itself (a confirmation, or the dates with their quantities) as a column.
void printProposals(db::Query& proposals, const QString& format)
{
    // A second, in-memory dataset is built because the answer is not a column of the listing: it
    // is computed row by row. The fields other than TIPO are copied with their type, label and
    // format, so they print as they would from the query.
    db::Query out;
    for (db::Field* f : proposals.fields())
        if (f->fieldName() != QLatin1String("TIPO")) {
            db::Field& copy = out.addField(f->fieldName(), f->dataType());
            copy.displayLabel = f->displayLabel;
            copy.displayFormat = f->displayFormat;
        }
    out.addField(QStringLiteral("RESPOSTA"), db::FieldType::String).displayLabel = QStringLiteral("Resposta");
    // The columns, RESPOSTA included, are defined before the dataset is opened, and rows are
    // appended only after that.
    out.openLocal();
    for (proposals.first(); !proposals.eof(); proposals.next()) {
        out.append();
        // Values are matched by field name, not position, since leaving out TIPO shifts the
        // columns. RESPOSTA is skipped because proposals has no such field to read.
        for (db::Field* f : out.fields())
            if (f->fieldName() != QLatin1String("RESPOSTA"))
                f->setValue(proposals.fieldByName(f->fieldName()).value());
        // Calls proposalAnswer once for each row, using the proposal's id, so the listing must
        // keep ID_PROPOSTA_ENTREGA among its fields.
        out.fieldByName(QStringLiteral("RESPOSTA"))
            .setValue(followup::proposalAnswer(proposals.fieldByName(QStringLiteral("ID_PROPOSTA_ENTREGA")).asFloat()));
        out.post();
    }
    cli::printDataset(out, format);
}

// Accepts or rejects one proposal and returns, or else lists them through printProposals. Giving
// both --accept and --reject is refused before the database is opened.
int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool all = cli::takeFlag(args, QStringLiteral("all"));
    const cli::Options opts(args, {"db", "user", "supplier", "format", "accept", "reject"});
    if (opts.has(QStringLiteral("accept")) && opts.has(QStringLiteral("reject")))
        throw cli::UsageError(QStringLiteral("use --accept ou --reject, não os dois"));
    const QString format = cli::checkedFormat(opts);
    const double supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    const bool accept = opts.has(QStringLiteral("accept"));
    // When neither option is present this reads the absent --reject and yields 0; the listing path
    // does not use it.
    const double id = accept ? cli::number(opts, QStringLiteral("accept"), 0) : cli::number(opts, QStringLiteral("reject"), 0);
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    if (accept || opts.has(QStringLiteral("reject"))) {
        accept ? followup::acceptProposal(id) : followup::rejectProposal(id);
        QTextStream(stdout) << QStringLiteral("proposta %1 %2\n").arg(qint64(id)).arg(accept ? QStringLiteral("aceita") : QStringLiteral("recusada"));
        return 0;
    }
    db::Query q;
    // The last argument is true unless --all was given, which limits the list to proposals still
    // waiting for the buyer.
    followup::openProposals(q, supplier, !all);
    printProposals(q, format);
    return 0;
}

const bool registered = cli::registerCommand(
    {"proposals", "lista as respostas dos fornecedores pelo portal, ou aceita ou recusa uma",
     "--db ARQUIVO --user NOME [--supplier N] [--all] [--format csv|table] | --accept N | --reject N", run});

} // namespace
