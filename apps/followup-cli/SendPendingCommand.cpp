// followup-cli send-pending: sends a supplier the report of its pending orders, as the detail's
// "Enviar Pendências" does, without dialogs: by e-mail through the company's server or as a queued
// notification, as the company's parameters say; or (--pdf-out) only writes the report.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/FollowUpStatements.h"
#include "followup/data/MailTexts.h"
#include "followup/data/PendingMail.h"
#include "host/data/OrderAccess.h"
#include "notify/data/Notificacoes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <stdexcept>

namespace {

// Finds the supplier's pending orders, marks those to send, builds their PDF and then saves it,
// queues it as a notification or mails it. Options, output folder and message file are checked
// before the database is opened. Orders typed by the user must pass the access rule, belong to the
// supplier and appear in the pending list. The report is first printed to a temporary path, and
// all three outcomes take it from there. Failures of the data leave through fail and end with exit
// code 1.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString orderText(double year, double number) { return QStringLiteral("%1/%2").arg(qint64(year)).arg(qint64(number)); }

// An order as typed in --orders. Only year and number come from the text; supplier and emission
// stay empty until givenOrders reads them from the database.
struct GivenOrder {
    double year = 0, number = 0;
    double supplier = 0;
    QDate emission;
};

// The orders of --orders, each checked against the company rule before anything else is read of it.
QList<GivenOrder> givenOrders(const QString& text)
{
    QList<GivenOrder> out;
    // Empty parts are dropped, so "2024/10,,2024/11," gives two orders.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        GivenOrder g;
        cli::orderKey(part, g.year, g.number);
        bool repeated = false;
        // A repeated order is kept once, at its first place; otherwise it would be marked twice
        // for the report.
        for (const GivenOrder& o : out)
            repeated = repeated || (o.year == g.year && o.number == g.number);
        if (!repeated)
            out.append(g);
    }
    // Reached when the text holds no order at all, such as ",".
    if (out.isEmpty())
        throw cli::UsageError(QStringLiteral("Atenção! É necessario informar uma ordem de compra."));
    // A second pass, so the whole text is parsed before the first order is looked up.
    for (GivenOrder& g : out) {
        host::requireOrderAccess(g.year, g.number);
        db::Query q;
        q.setSql(QStringList{
            QStringLiteral("SELECT CODIGO_FORNECEDOR, DATA_EMISSAO FROM ORVIK_MAT.ORDEM_COMPRA"),
            QStringLiteral(" WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO"),
        });
        // Declares the column as date and time for the asDateTime call below; only the day is
        // kept, as the filter works with days.
        q.addField(QStringLiteral("DATA_EMISSAO"), db::FieldType::DateTime);
        q.paramByName(QStringLiteral("ANO")).setAsFloat(g.year);
        q.paramByName(QStringLiteral("NUMERO")).setAsFloat(g.number);
        q.open();
        g.supplier = q.field(0).asFloat();
        g.emission = q.field(1).asDateTime().date();
    }
    return out;
}

// Call it only when --message-file was given. The text is read as UTF-8, and an unreadable file
// counts as wrong use.
QString messageFile(const cli::Options& opts)
{
    QFile file(opts.text(QStringLiteral("message-file")));
    if (!file.open(QIODevice::ReadOnly))
        throw cli::UsageError(QStringLiteral("não foi possível ler %1: %2").arg(file.fileName(), file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// An early check of the folder, so that a wrong path does not cost a query and a report. savePdf
// still reports a failure at the time of writing.
void checkOutput(const QString& out)
{
    // absolutePath resolves a bare name such as "a.pdf" to the current folder, so that folder is
    // the one tested.
    const QFileInfo info(out);
    if (info.isDir())
        throw cli::UsageError(QStringLiteral("--pdf-out é uma pasta: %1").arg(out));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        throw cli::UsageError(QStringLiteral("não foi possível gravar o arquivo \"%1\": a pasta \"%2\" não existe ou não "
                                             "aceita gravação").arg(out, info.absolutePath()));
}

// The report, whole or not at all, at the path given.
void savePdf(const QString& from, const QString& out)
{
    QFile in(from);
    QSaveFile file(out);
    // QSaveFile writes to a temporary file and replaces the target only on commit. If a step
    // before that fails, or fewer bytes are written than the source holds, the chain stops and an
    // earlier file at that path stays as it was.
    if (!in.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly) || file.write(in.readAll()) != in.size()
        || !file.commit())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": %2").arg(out, file.errorString()));
}

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool allOverdue = cli::takeFlag(args, QStringLiteral("all-overdue"));
    const bool passwordStdin = cli::takeFlag(args, QStringLiteral("password-stdin"));
    const cli::Options opts(args, {"db", "user", "supplier", "orders", "subject", "message-file", "pdf-out"});
    // Equal values mean that both or neither were given: true with true and false with false are
    // refused, so exactly one way of choosing orders remains.
    if (allOverdue == opts.has(QStringLiteral("orders")))
        throw cli::UsageError(QStringLiteral("informe --orders ANO/NÚMERO,... ou --all-overdue"));
    if (!opts.has(QStringLiteral("supplier")))
        throw cli::UsageError(QStringLiteral("informe --supplier"));
    const double supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    const QString pdfOut = opts.text(QStringLiteral("pdf-out"));
    if (!pdfOut.isEmpty())
        checkOutput(pdfOut);
    // Kept apart from the text itself, so an empty message file still counts as the user's own
    // text and is not replaced by a default.
    const bool ownText = opts.has(QStringLiteral("message-file"));
    const QString message = ownText ? messageFile(opts) : QString();

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    QTextStream out(stdout), err(stderr);

    // The detail list the buyer would mark on: the supplier's overdue orders of the last year, or its overdue
    // and open orders over a period that holds every order given.
    followup::DetailFilter filter;
    filter.supplier = supplier;
    filter.to = cli::serverDate();
    filter.from = filter.to.addDays(-365);
    // With --all-overdue the list leaves out orders that are merely open; typed orders may be
    // either.
    filter.open = !allOverdue;
    QList<GivenOrder> given;
    if (!allOverdue) {
        given = givenOrders(opts.text(QStringLiteral("orders")));
        for (const GivenOrder& g : given) {
            // The list below is limited to this supplier, so such an order would not be found
            // there; this check gives the real reason instead.
            if (g.supplier != supplier)
                fail(QStringLiteral("a ordem de compra %1 não é do fornecedor %2").arg(orderText(g.year, g.number)).arg(supplier));
            // The period only grows. An order issued 400 days ago moves the start back from 365
            // days to 400; one issued 20 days ago changes nothing.
            filter.from = std::min(filter.from, g.emission);
            filter.to = std::max(filter.to, g.emission);
        }
    }
    db::Query list;
    list.name = QStringLiteral("Q_Fornecedor");
    followup::prepareSupplierOrders(list);
    followup::bindSupplierOrders(list, filter);
    list.open();

    QList<followup::MarkedOrder> marked;
    if (allOverdue) {
        marked = followup::listedOrders(list, false);
        if (marked.isEmpty())
            fail(followup::noAddressMessage({}));   // "... não existem pendências a serem enviadas!"
    } else {
        const QList<followup::MarkedOrder> listed = followup::listedOrders(list, false);
        // Marks follow the order in which the user typed them, and each must match a listed row by
        // both year and number. One missing order stops the whole sending, so no partial report
        // goes out.
        for (const GivenOrder& g : given) {
            auto it = std::find_if(listed.begin(), listed.end(),
                                   [&](const followup::MarkedOrder& m) { return m.year == g.year && m.number == g.number; });
            if (it == listed.end())
                fail(QStringLiteral("a ordem de compra %1 não tem entrega pendente").arg(orderText(g.year, g.number)));
            marked.append(*it);
        }
    }

    followup::PendingSend send = followup::preparePendingSend(list, marked);
    // Owns the temporary place of the PDF. It must live to the end of run, because each mail
    // attempt takes the attachment from its path.
    followup::PendingPdf pdf;
    if (!pdf.isValid())
        fail(QStringLiteral("Não foi possível criar a pasta temporária do arquivo %1.").arg(followup::kArquivoPendencias));

    // Comes before the address check, so the report can be saved for a supplier without e-mail,
    // and nothing is sent.
    if (!pdfOut.isEmpty()) {
        followup::printPendingReport(*send.orders, pdf.path());
        savePdf(pdf.path(), pdfOut);
        out << QStringLiteral("%1 ordem(ns) pendente(s) gravada(s) em %2\n").arg(marked.size()).arg(pdfOut);
        return 0;
    }
    if (send.semEmail)
        fail(followup::noAddressMessage(send.nomeFornecedor));

    const followup::SendingChoice choice = followup::sendingChoice(send.empresa);
    QString assunto = opts.text(QStringLiteral("subject"));
    QString corpo = message;
    // An option wins over the company's stored text, which is used only when idAutoTexto is above
    // 0. With --subject alone and idAutoTexto 4, the subject is the typed one and the body is
    // choice.mensagem; with idAutoTexto 0 the body starts empty.
    if (choice.useNotify) {
        if (!opts.has(QStringLiteral("subject")) && choice.idAutoTexto > 0)
            assunto = choice.assunto;
        if (!ownText && choice.idAutoTexto > 0)
            corpo = choice.mensagem;
        // Printed before queuing, which takes the path of the finished file.
        followup::printPendingReport(*send.orders, pdf.path());
        const QString link = followup::portalLinkParagraph(send);
        // Added after the text is chosen, so a message of the user's own gets the link too.
        if (!link.isEmpty())
            corpo += QStringLiteral("\n\n") + link;
        // A non-empty answer is the reason for refusal; simplified puts it on one line for the
        // terminal.
        const QString refused = followup::queuePendingNotification(*send.entidade, send.empresa, assunto, corpo, pdf.path());
        if (!refused.isEmpty())
            fail(refused.simplified());
        out << QStringLiteral("Notificações Geradas com Sucesso! Fornecedor %1; enviadas pela fila (notifications --send).\n")
                   .arg(send.nomeFornecedor);
        return 0;
    }

    // From here on the report goes by e-mail. Subject and body fall back separately, so giving one
    // keeps the default of the other.
    if (!opts.has(QStringLiteral("subject")))
        assunto = followup::assuntoPadrao(3);
    if (!ownText)
        corpo = followup::mensagemPadrao(3).join(QLatin1Char('\n'));
    // A password is needed before anything is printed: typed on stdin, else the remembered one.
    QString typed;
    // stdin is read only when the flag is given and the company's server asks for authentication;
    // otherwise the command does not wait for input.
    if (passwordStdin && followup::companyMail(send.empresa).autenticacao) {
        typed = cli::readPassword();
        // Blanks alone are refused, but a password with blanks around it is used exactly as typed.
        if (typed.trimmed().isEmpty())
            throw cli::UsageError(QStringLiteral("Informe a senha e confirme!"));
    }
    {
        const followup::CompanyMail m = followup::companyMail(send.empresa);
        // A stored password counts only while gravarSenha is on. With authentication on, nothing
        // typed and gravarSenha off, the command stops here even if storedPassword would return
        // something.
        if (m.autenticacao && typed.isEmpty() && (!m.gravarSenha || followup::storedPassword(m).isEmpty()))
            throw cli::UsageError(QStringLiteral("o servidor de e-mail da empresa %1 exige autenticação e não há senha "
                                                 "lembrada: informe-a com --password-stdin").arg(send.empresa));
    }
    // Printed once, after the password check; all attempts attach this same file. The link is
    // likewise added before the loop, so a retry does not repeat it in the body.
    followup::printPendingReport(*send.orders, pdf.path());
    const QString link = followup::portalLinkParagraph(send);
    if (!link.isEmpty())
        corpo += QStringLiteral("\n\n") + link;

    // Attempts are numbered from 1 for the message, and the first one that sends ends the command.
    // The mail settings are read again each time.
    for (int tentativa = 1; tentativa <= followup::kTentativasEnvio; ++tentativa) {
        // As the password dialog would come pre-filled: the stored choice, the typed password first.
        const followup::CompanyMail m = followup::companyMail(send.empresa);
        const bool lembrar = m.autenticacao && m.gravarSenha;
        // The typed password stays first choice on each attempt, whatever is stored.
        const QString senha = !typed.isEmpty() ? typed : followup::storedPassword(m);
        const followup::MailAttempt a = followup::sendPendingMail(send.empresa, m, senha, lembrar, send.emailFornecedor,
                                                                  assunto, corpo, pdf.path());
        // An attempt can be sent and still carry an error. That error is shown, yet the command
        // goes on to confirm and return 0, since trying again would send the mail twice.
        if (!a.sent || !a.error.isEmpty())
            err << QStringLiteral("tentativa %1 de %2: %3\n")
                       .arg(tentativa)
                       .arg(followup::kTentativasEnvio)
                       .arg(followup::sendFailureText(a.error).simplified())
                << Qt::flush;
        if (a.sent) {
            const QString confirmation = followup::sentConfirmation(filter.overdue, filter.open, send.nomeFornecedor);
            out << confirmation << "\n";
            return 0;
        }
    }
    // Each failed attempt has already been explained on stderr, so the exit code is returned
    // without throwing a further message.
    return 1;
}

// The final true is for drawsPages, as each successful path prints the report. main then selects
// the offscreen platform if none is set, so no display is needed.
const bool registered = cli::registerCommand(
    {"send-pending", "envia ao fornecedor o relatório das ordens pendentes (e-mail ou fila de notificações)",
     "--db ARQUIVO --user NOME --supplier N (--orders ANO/NÚMERO,... | --all-overdue) [--subject TEXTO] "
     "[--message-file ARQUIVO] [--password-stdin] [--pdf-out ARQUIVO]",
     run, true});

} // namespace
