/*
 * Renders what the supplier's browser receives: the answer form, a page with a single message, and
 * the stylesheet. answerPage puts the output of lineFieldset, one block per pending line, between
 * head and kFoot; lineFieldset combines the earlier answer, the radio group, the date rows and the
 * comment box. The field-name functions are shared with the server, which calls them to read a
 * post, so a changed name has to work on both sides. No state is kept: typed values come in as a
 * map and are printed back into the fields.
 */
#include "portal/server/PortalPages.h"

#include "portal/SupplierAnswers.h"
#include "portal/SupplierLinks.h"

namespace portal {

namespace {

QString esc(const QString& text) { return text.toHtmlEscaped(); }
// Ids travel as double. The cast prints them as plain digits, while QString::number on the double
// itself would turn 12345678 into 1.23457e+07 and break the field names.
QString id(double idItem) { return QString::number(qint64(idItem)); }
QString day(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("sem previsão"); }

QString head(const QString& base, const QString& title)
{
    // Both texts go in through one arg call, so a title that happens to contain "%2" is not
    // expanded again. An empty base gives "/estilo.css", a prefix gives for example
    // "/fornecedor/estilo.css".
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<meta name=\"referrer\" content=\"same-origin\">\n<title>%1</title>\n"
                          "<link rel=\"stylesheet\" href=\"%2/estilo.css\">\n</head>\n<body>\n<main>\n")
        .arg(esc(title), esc(base));
}

const char* const kFoot = "</main>\n</body>\n</html>\n";

QString answerState(const LinkLine& l)
{
    // A null state means there is no answer yet, and the whole paragraph is left out.
    if (l.answerState.isNull())
        return {};
    // Kind C is a confirmation; any other kind is shown as a proposal with its dates.
    const QString what = l.answerKind == QLatin1Char('C') ? QStringLiteral("confirmou a previsão")
                                                           : QStringLiteral("propôs ") + l.answerDates;
    QString state;
    if (l.answerState == QLatin1Char('A'))
        state = QStringLiteral("aceita pelo comprador em ") + day(l.decidedOn);
    else if (l.answerState == QLatin1Char('R'))
        state = QStringLiteral("recusada pelo comprador em ") + day(l.decidedOn) + QStringLiteral("; envie outra resposta");
    else
        state = QStringLiteral("aguardando o comprador");
    // what and state are put together as raw text and escaped once here, so neither may contain
    // markup.
    QString h = QStringLiteral("<p class=\"resposta\">Sua resposta de %1: %2 &mdash; <strong>%3</strong>.")
                    .arg(day(l.answeredOn), esc(what), esc(state));
    if (!l.comment.isEmpty())
        h += QStringLiteral("<br>Comentário: ") + esc(l.comment);
    return h + QStringLiteral("</p>\n");
}

// Draws one option of a line's group. The options share the name from actionField, which is what
// makes the browser keep just one of them selected.
QString radio(const LinkLine& l, const QString& value, const QString& label, const FormValues& typed)
{
    const QString name = actionField(l.idItem);
    // The id has to be unique in the page for the label to find its input, so the empty value gets
    // the suffix "nada": acao_12_nada beside acao_12_confirmar.
    const QString inputId = name + QLatin1Char('_') + (value.isEmpty() ? QStringLiteral("nada") : value);
    // A name missing from typed yields a null string, which equals the empty value, so a fresh
    // form starts on "Não responder agora".
    const bool checked = typed.value(name) == value;
    return QStringLiteral("<div class=\"opcao\"><input type=\"radio\" name=\"%1\" id=\"%2\" value=\"%3\"%4>"
                          "<label for=\"%2\">%5</label></div>\n")
        .arg(name, inputId, value, checked ? QStringLiteral(" checked") : QString(), esc(label));
}

QString lineFieldset(const LinkLine& l, const FormValues& typed)
{
    QString h = QStringLiteral("<fieldset>\n<legend>O.C. %1 (doc. %2) &ndash; %3</legend>\n")
                    .arg(esc(l.order), esc(l.document), esc(l.materialName));
    // arg works on the new literal before it is appended. Calling it on h instead would treat a
    // percent sign in text already there as a placeholder.
    h += QStringLiteral("<p>Pendente: <strong>%1 %2</strong> &middot; Previsão atual: <strong>%3</strong></p>\n")
             .arg(esc(quantityText(l.pending)), esc(l.unit), esc(day(l.expected)));
    h += answerState(l);
    h += QStringLiteral("<div role=\"radiogroup\" aria-label=\"Resposta para %1\">\n").arg(esc(l.materialName));
    h += radio(l, QString(), QStringLiteral("Não responder agora"), typed);
    h += radio(l, QStringLiteral("confirmar"), QStringLiteral("Confirmo a previsão"), typed);
    h += radio(l, QStringLiteral("propor"), QStringLiteral("Proponho outra(s) data(s)"), typed);
    h += QStringLiteral("</div>\n<div class=\"datas\">\n");
    for (int n = 1; n <= kMaxDatesPerLine; ++n) {
        const QString d = dateField(l.idItem, n), q = quantityField(l.idItem, n);
        // Each arg call fills the lowest placeholders left: the names, then n for both labels, and
        // the typed texts last. Earlier in the chain, a typed "%3" would be replaced by the row
        // number.
        h += QStringLiteral("<div class=\"data\"><label for=\"%1\">Data %3</label>"
                            "<input type=\"text\" id=\"%1\" name=\"%1\" value=\"%4\" inputmode=\"numeric\" maxlength=\"10\" "
                            "placeholder=\"dd/mm/aaaa\" autocomplete=\"off\">"
                            "<label for=\"%2\">Qtde. %3</label>"
                            "<input type=\"text\" id=\"%2\" name=\"%2\" value=\"%5\" inputmode=\"decimal\" maxlength=\"16\" autocomplete=\"off\"></div>\n")
                 .arg(d, q)
                 .arg(n)
                 .arg(esc(typed.value(d)), esc(typed.value(q)));
    }
    h += QStringLiteral("<p class=\"dica\">Uma data só, sem quantidade, vale para todo o pendente.</p>\n</div>\n");
    const QString c = commentField(l.idItem);
    // The comment is again the last argument, after the name and the limit, because it is free
    // text.
    h += QStringLiteral("<label for=\"%1\">Comentário (opcional)</label>\n<textarea id=\"%1\" name=\"%1\" rows=\"2\" maxlength=\"%2\">%3</textarea>\n")
             .arg(c)
             .arg(kMaxCommentLength)
             .arg(esc(typed.value(c)));
    return h + QStringLiteral("</fieldset>\n");
}

} // namespace

// For item 1234 the names are acao_1234, data_1234_2 and qtd_1234_2 for the second row, and
// comentario_1234. The server finds the answered lines by matching the acao_ form with a pattern
// of its own, so a new prefix must be changed there too.
QString actionField(double idItem) { return QStringLiteral("acao_") + id(idItem); }
QString dateField(double idItem, int n) { return QStringLiteral("data_%1_%2").arg(id(idItem)).arg(n); }
QString quantityField(double idItem, int n) { return QStringLiteral("qtd_%1_%2").arg(id(idItem)).arg(n); }
QString commentField(double idItem) { return QStringLiteral("comentario_") + id(idItem); }

// p.link is dereferenced without a check, so the caller must set it and keep the link alive during
// the call.
QByteArray answerPage(const AnswerPage& p)
{
    // head escapes the title, so the company name goes in raw; escaping it here as well would show
    // entities to the reader.
    QString h = head(p.base, QStringLiteral("Entregas pendentes - ") + p.link->companyName);
    h += QStringLiteral("<h1>Entregas pendentes</h1>\n<p>%1, confirme as previsões de entrega destes itens de <strong>%2</strong> "
                        "ou proponha outras datas. Link válido até %3.</p>\n")
             .arg(esc(p.link->supplierName), esc(p.link->companyName), esc(day(p.link->expires)));
    if (p.saved)
        h += QStringLiteral("<div class=\"ok\" role=\"status\">Resposta registrada. Obrigado! O comprador verá a sua resposta.</div>\n");
    if (!p.error.isEmpty())
        h += QStringLiteral("<div class=\"erro\" role=\"alert\">A resposta não foi registrada: %1</div>\n").arg(esc(p.error));
    // This comes after the banners, so a confirmation or a refusal is still shown when no line is
    // left. Without lines there is no form and no token field.
    if (p.lines.isEmpty()) {
        h += QStringLiteral("<p>Não há mais itens pendentes neste link.</p>\n");
        return (h + QString::fromLatin1(kFoot)).toUtf8();
    }
    // An empty action posts back to the page's own address, which already holds the link's token.
    h += QStringLiteral("<form method=\"post\" action=\"\" accept-charset=\"utf-8\">\n<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
             .arg(kCsrfField, esc(p.csrf));
    for (const LinkLine& l : p.lines)
        h += lineFieldset(l, p.typed);
    h += QStringLiteral("<button type=\"submit\">Enviar resposta</button>\n</form>\n");
    return (h + QString::fromLatin1(kFoot)).toUtf8();
}

// Title and message are expected as plain text: both are escaped here, and the title serves as
// window title and as heading.
QByteArray plainPage(const QString& base, const QString& title, const QString& message)
{
    return (head(base, title) + QStringLiteral("<h1>%1</h1>\n<p>%2</p>\n").arg(esc(title), esc(message)) + QString::fromLatin1(kFoot))
        .toUtf8();
}

QByteArray stylesheet()
{
    // The class names must match the markup written above. The inputmode selectors give date and
    // quantity boxes their different widths, and the second .data rule overrides the gap of the
    // first.
    return QByteArrayLiteral(
        "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:0;background:#f4f6f8;color:#1b1f23;line-height:1.4}\n"
        "main{max-width:46rem;margin:0 auto;padding:1rem}\n"
        "h1{font-size:1.4rem;margin:.5rem 0 1rem}\n"
        "fieldset{background:#fff;border:1px solid #c5ccd3;border-radius:6px;margin:0 0 1rem;padding:.75rem 1rem}\n"
        "legend{font-weight:bold;padding:0 .3rem}\n"
        ".opcao{margin:.2rem 0}.opcao label{margin-left:.4rem}\n"
        ".datas{margin:.5rem 0}.data{display:flex;flex-wrap:wrap;gap:.3rem .6rem;align-items:center;margin:.3rem 0}\n"
        ".data{gap:.3rem .4rem}.data label{min-width:3rem}\n"
        ".data input[inputmode=numeric]{width:7rem}.data input[inputmode=decimal]{width:3.8rem}\n"
        "input,textarea,button{font:inherit;padding:.35rem .4rem;border:1px solid #8a949e;border-radius:4px}\n"
        "textarea{width:100%;box-sizing:border-box}\n"
        "input:focus,textarea:focus,button:focus{outline:3px solid #1a73e8;outline-offset:1px}\n"
        "button{background:#0b5cad;color:#fff;border-color:#0b5cad;padding:.6rem 1.2rem;cursor:pointer}\n"
        ".dica{font-size:.85rem;color:#4a525a;margin:.2rem 0}\n"
        ".resposta{background:#eef3f8;padding:.4rem .6rem;border-radius:4px}\n"
        ".ok{background:#e3f4e6;border:1px solid #3c8d4a;padding:.6rem;border-radius:4px;margin-bottom:1rem}\n"
        ".erro{background:#fbe9e9;border:1px solid #b3261e;padding:.6rem;border-radius:4px;margin-bottom:1rem}\n");
}

} // namespace portal
