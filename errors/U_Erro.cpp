/*
 * Turns an exception that reaches the translate hook into something the user can read. The message
 * text decides the path: with the accounting marker, the inconsistencies are recorded in the
 * database, listed in their own form and cleared; otherwise a database function words the message
 * and this frameless form shows it modally. A failure on either path comes back once as an
 * ordinary message. The raw text stays in the form for the clipboard. The hook is installed when
 * the module's objects are created and taken out before the form is deleted.
 */
#include "errors/U_Erro.h"
#include "errors/Artwork.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/session/Handler.h"
#include "host/session/ModuleObjects.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <memory>

host::ModuleForm<TF_Erro> F_Erro;

namespace {

// Matched anywhere in the message, with case respected.
const QString kCtbOnline = QStringLiteral("CTB_ONLINE");
const QString kCrLf = QStringLiteral("\r\n");
const QColor kNavy(0, 0, 128);

void runBlock(const QString& text)
{
    db::Query q;
    q.setSql(text);
    q.execSql();
}

// The pieces join with no line break, so the leading spaces are what separates BEGIN from the
// package name.
const QString kGrava = QStringLiteral("BEGIN") + QStringLiteral("  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
    + QStringLiteral("END;");
const QString kZera = QStringLiteral("BEGIN") + QStringLiteral("  ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
    + QStringLiteral("  DELETE ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Created first so that it lies beneath: sibling widgets stack in order of creation, and the
    // icon, memo and button must show above the frame.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(QPixmap::fromImage(errors::frameArtwork()));
    // The picture is 209 high and the label 208, so anchoring it at the top left makes the bottom
    // row the one that is cut.
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 48, 49);
    Image2->setPixmap(QPixmap::fromImage(errors::iconArtwork()));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, kNavy);
    mp.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(mp);
    // Makes the memo emit customContextMenuRequested instead of opening its standard edit menu.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    QFont bf = SpeedButton1->font();
    bf.setBold(true);
    SpeedButton1->setFont(bf);
    QPalette bp = SpeedButton1->palette();
    bp.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(bp);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The shortcut works anywhere on the form, the read-only memo included.
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // A shortcut is live through the widgets that hold its action. Held by the popup menu alone,
    // Return and Enter would not close the form.
    addAction(Fechar1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    // A scroll area reports this position in viewport coordinates, hence the mapping through
    // viewport() and not through the memo.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(at)); });
}

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

// The memo separates lines with a bare LF. "a", LF, "b" becomes "a", CR LF, "b", CR LF; an empty
// memo still gives one CR LF, because the split returns one empty line.
QString TF_Erro::memoText() const
{
    QString text;
    const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines)
        text += line + kCrLf;
    return text;
}

// Each entry gets a CR LF of its own, and the memo text already ends with one. With the empty
// entry after it, two blank lines stand before the second heading.
QString TF_Erro::technicalText() const
{
    const QStringList entries{QStringLiteral("****** Mensagem Exibida ******"), memoText(), QString(),
                              QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString text;
    for (const QString& e : entries)
        text += e + kCrLf;
    return text;
}

void TF_Erro::Copiarinformaestcnicas1Click() { ui::setClipboardText(technicalText()); }

void TF_Erro::Translate(QObject* Sender, std::exception_ptr E)
{
    try {
        const QString raw = host::exceptionMessage(E);
        if (raw.contains(kCtbOnline))
            accountingCase();
        else
            showMessage(raw);
    } catch (...) {
        // A failure of the report screen comes back here once its cleanup is done: shown like any other,
        // but never through the accounting path again.
        try {
            // Here current_exception() is the second failure, not E, so the technical text becomes
            // that of the second one. Whatever this last attempt throws is dropped, since nothing
            // may leave the hook.
            showMessage(host::exceptionMessage(std::current_exception()));
        } catch (...) {
        }
    }
}

void TF_Erro::accountingCase()
{
    // Holds the first failure while the form is deleted and the table cleared; it is rethrown only
    // after both, for Translate to show.
    std::exception_ptr failure;
    try {
        runBlock(kGrava);
        F_ProcessarContabilizacaoInconsistencia = new TF_ProcessarContabilizacaoInconsistencia();
        // The constructor has already opened the query through FormCreate; this runs the select
        // again. With no rows the form is not shown, and control goes on to the clearing.
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.close();
        F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.open();
        if (!F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia.isEmpty())
            F_ProcessarContabilizacaoInconsistencia->exec();
    } catch (...) {
        failure = std::current_exception();
    }
    // Also reached when recording or construction threw; the pointer is then still null and the
    // delete does nothing.
    delete F_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    // Always cleared, so the next accounting failure starts from an empty table.
    try {
        runBlock(kZera);
    } catch (...) {
        // An error while clearing is reported only if nothing failed earlier, so it cannot hide
        // the original cause.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::showMessage(const QString& raw)
{
    // Stored before the database is asked, so the clipboard text has the raw message whichever
    // wording ends up on screen.
    sMensagemTecnica = raw;
    QString shown;
    try {
        db::Query q;
        q.setSql(QStringLiteral("select orvik.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.paramByName(QStringLiteral("1")).setAsString(raw);
        q.open();
        shown = q.fieldByName(QStringLiteral("mensagem")).value().toString();
    } catch (...) {
        // Lost connection or no translation function: the raw text is better than nothing.
        shown = raw;
    }
    if (shown.isEmpty())
        shown = raw;
    // CR LF comes first in the pattern so that it counts as one break; otherwise each such pair
    // would add an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    Memo1->setPlainText(shown.split(lineBreak).join(QLatin1Char('\n')));
    // Centres within the area left free by task bars. With 1920 x 1040 available from 0,0 the
    // centre is (959, 519); less the form's own (239, 103) that puts the corner at (720, 416).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SpeedButton1->setFocus();
    exec();
}

namespace {

void createF_Erro()
{
    // The form itself is built by the first failure that needs it.
    F_Erro.arm([] { return new TF_Erro(); });
    host::setTranslateHook([](QObject* sender, std::exception_ptr e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            ui::MessageDlg(host::exceptionMessage(e), ui::MsgKind::Error);
    });
}

void destroyF_Erro()
{
    // The hook goes first so that no exception is sent to a form being destroyed. The pointer is
    // fetched before the handle is cleared, because the delete still needs it.
    host::setTranslateHook(nullptr);
    TF_Erro* form = F_Erro.built();
    F_Erro = nullptr;
    delete form;
}

} // namespace

FOLLOWUP_MODULE_OBJECT(Erro, host::Slot::Erro, createF_Erro, destroyF_Erro)
