/*
 * Shows a report in a modal window with paging, zoom, printing and PDF output. Execute attaches
 * the report and opens the window; showing it sets the zoom and calls renderOnce, which hands the
 * rendered document to the viewer. Printing and PDF saving then use that same document instead of
 * rendering again. Keys typed in the page box or the zoom list arrive through eventFilter, other
 * keys through keyPressEvent, and both go to pageKey, which scrolls or turns the page.
 */
#include "reports/U_Preview.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

// Set by TF_Print_Form5::Preview for the window it opens. Previews opened through the screen hook
// below are locals and do not set it.
TF_Preview* F_Preview = nullptr;

namespace {

// Report screens set the device to "Screen" and print: that lands here.
const bool screenPreviewInstalled = [] {
    // Registered during static initialisation, before any screen can print. Execute blocks until
    // the window closes, so the report reference stays valid throughout.
    report::Report::setScreenPreview([](report::Report& r, QWidget* parent) {
        TF_Preview preview(parent);
        preview.Execute(r);
    });
    return true;
}();

ui::ToolButton* navButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, const char* name)
{
    auto* b = new ui::ToolButton(QString(), parent->style()->standardIcon(icon), hint, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(28, 26);
    return b;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent)
{
    (void)screenPreviewInstalled;
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Printing goes through a replaceable function member; if it is emptied, B_ImprimeClick prints
    // nothing.
    PrintDocument = [](const report::Document& d, QWidget* w) { report::printWithDialog(d, w); };

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* panel = new ui::ToolBarPanel(this);
    v->addWidget(panel);
    ui::ToolBar* bar = panel->toolBar();
    bar->setMinimumHeight(50);

    B_Sair = new ui::ToolButton(QStringLiteral("&Sair"), ui::glyph(ui::Glyph::Exit), QStringLiteral("Fechar a janela"), bar);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    B_Sair->setMinimumHeight(50);
    bar->addButton(B_Sair);
    B_Imprime = new ui::ToolButton(QStringLiteral("&Imprime"), ui::glyph(ui::Glyph::Print),
                                   QStringLiteral("Imprimir o relatório"), bar);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    B_Imprime->setMinimumHeight(50);
    bar->addButton(B_Imprime);
    B_SalvaPdf = new ui::ToolButton(QStringLiteral("Salvar &PDF"), ui::glyph(ui::Glyph::Save),
                                    QStringLiteral("Salvar o relatório em PDF"), bar);
    B_SalvaPdf->setObjectName(QStringLiteral("B_SalvaPdf"));
    B_SalvaPdf->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    B_SalvaPdf->setMinimumHeight(50);
    bar->addButton(B_SalvaPdf);
    bar->addDivider();

    auto* paging = new QGroupBox(QStringLiteral("Paginação"), bar);
    auto* pl = new QHBoxLayout(paging);
    pl->setContentsMargins(4, 0, 4, 2);
    B_Primeira = navButton(paging, QStyle::SP_MediaSkipBackward, QStringLiteral("Primeira página"), "B_Primeira");
    B_Anterior = navButton(paging, QStyle::SP_MediaSeekBackward, QStringLiteral("Página anterior"), "B_Anterior");
    E_Pagina = new QLineEdit(paging);
    E_Pagina->setObjectName(QStringLiteral("E_Pagina"));
    E_Pagina->setToolTip(QStringLiteral("Ir para a página ..."));
    // The range keeps typed numbers within what toInt can convert. The box can still be left
    // empty, which GotoTypedPage handles.
    E_Pagina->setValidator(new QIntValidator(0, 999999, E_Pagina));
    E_Pagina->setFixedWidth(50);
    E_Pagina->setAlignment(Qt::AlignCenter);
    B_Proxima = navButton(paging, QStyle::SP_MediaSeekForward, QStringLiteral("Próxima página"), "B_Proxima");
    B_Ultima = navButton(paging, QStyle::SP_MediaSkipForward, QStringLiteral("Última página"), "B_Ultima");
    for (QWidget* w : std::initializer_list<QWidget*>{B_Primeira, B_Anterior, E_Pagina, B_Proxima, B_Ultima})
        pl->addWidget(w);
    bar->addWidget(paging);

    auto* zoom = new QGroupBox(QStringLiteral("Zoom"), bar);
    auto* zl = new QHBoxLayout(zoom);
    zl->setContentsMargins(4, 0, 4, 2);
    CB_Zoom = new QComboBox(zoom);
    CB_Zoom->setObjectName(QStringLiteral("CB_Zoom"));
    CB_Zoom->setToolTip(QStringLiteral("Zoom"));
    // The order matters: showEvent selects entries 0 and 1 by index, and CB_ZoomChange treats the
    // first three by index and reads the others as a number followed by one percent sign. A new
    // percentage can go at the end, but an entry put before the fourth needs changes there.
    CB_Zoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
                       QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%"), QStringLiteral("150%")});
    zl->addWidget(CB_Zoom);
    bar->addWidget(zoom);

    ppViewer1 = new report::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->deadSpace = 30;
    ppViewer1->pageColor = Qt::white;   // paper, whatever the window colour
    ppViewer1->backgroundColor = palette().color(QPalette::Dark);
    ppViewer1->setZoom(report::Viewer::Zoom::PageWidth);
    // The viewer takes no focus, so the keyboard stays with the page box or the zoom list, whose
    // keys the event filter turns into paging.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    v->addWidget(ppViewer1, 1);

    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(4, 2, 4, 2);
    v->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    auto addItem = [this](const QString& caption, const QKeySequence& key, const char* name) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the dialog as well as to the menu lets its shortcut work while the
        // menu is closed.
        addAction(a);
        return a;
    };
    Imprime1 = addItem(QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), "Imprime1");
    IrPagina1 = addItem(QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G), "IrPagina1");
    Zoom1 = addItem(QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z), "Zoom1");
    Sair1 = addItem(QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), "Sair1");
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    // The menu entry clicks the button instead of calling the handler, so it takes the same
    // guarded path and does nothing while the button is disabled.
    connect(Imprime1, &QAction::triggered, B_Imprime, &QAbstractButton::click);
    connect(IrPagina1, &QAction::triggered, this, [this] { E_Pagina->setFocus(); E_Pagina->selectAll(); });
    connect(Zoom1, &QAction::triggered, this, [this] { CB_Zoom->setFocus(); });
    connect(Sair1, &QAction::triggered, B_Sair, &QAbstractButton::click);

    connect(B_Sair, &QAbstractButton::clicked, this, [this] { ui::guarded(this, [this] { B_SairClick(); }); });
    connect(B_Imprime, &QAbstractButton::clicked, this, [this] { ui::guarded(this, [this] { B_ImprimeClick(); }); });
    connect(B_SalvaPdf, &QAbstractButton::clicked, this, [this] { ui::guarded(this, [this] { B_SalvaPdfClick(); }); });
    connect(B_Primeira, &QAbstractButton::clicked, ppViewer1, &report::Viewer::firstPage);
    connect(B_Anterior, &QAbstractButton::clicked, ppViewer1, &report::Viewer::priorPage);
    connect(B_Proxima, &QAbstractButton::clicked, ppViewer1, &report::Viewer::nextPage);
    connect(B_Ultima, &QAbstractButton::clicked, ppViewer1, &report::Viewer::lastPage);
    // The activated signal comes only from a user's choice, so the setCurrentIndex call in
    // showEvent does not come back through CB_ZoomChange.
    connect(CB_Zoom, &QComboBox::activated, this, [this](int i) { ui::guarded(this, [this, i] { CB_ZoomChange(i); }); });
    // Keeps the page box in step with the viewer whichever button, key or typed number changed the
    // page.
    connect(ppViewer1, &report::Viewer::pageChanged, this, [this](int page) { E_Pagina->setText(QString::number(page)); });
    connect(ppViewer1, &report::Viewer::statusChanged, L_Status, &QLabel::setText);
    E_Pagina->installEventFilter(this);
    CB_Zoom->installEventFilter(this);
    setTabOrder(E_Pagina, CB_Zoom);
    resize(900, 700);
}

TF_Preview::~TF_Preview()
{
    // The test matters because a preview opened by the screen hook can end while F_Preview points
    // to another window; that pointer must survive.
    if (F_Preview == this) F_Preview = nullptr;
}

void TF_Preview::Attach(report::Report& Report)
{
    // Only the address is kept, so the report must live until the last rendering. Clearing
    // Executed lets the next renderOnce render it.
    report_ = &Report;
    Executed = false;
}

void TF_Preview::Execute(report::Report& Report)
{
    // Must come before exec, since the window renders the attached report as soon as it is shown.
    Attach(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Cleared before setFocus below, because the focus event may render at once; the later
    // renderOnce call then finds the flag set and does nothing. A window shown again renders its
    // report afresh.
    Executed = false;
    // Start zooms other than WholePage open as page width, and the list and the viewer are set
    // together so that they agree.
    const bool whole = StartZoom == report::Viewer::Zoom::WholePage;
    CB_Zoom->setCurrentIndex(whole ? 1 : 0);
    ppViewer1->setZoom(whole ? report::Viewer::Zoom::WholePage : report::Viewer::Zoom::PageWidth);
    E_Pagina->setFocus();
    // Offscreen or before the window is active the focus event may not come; render all the same.
    renderOnce();
}

void TF_Preview::renderOnce()
{
    if (Executed || !report_) return;
    ui::guarded(this, [this] {
        // Set before rendering so that a focus event arriving meanwhile cannot start a second run.
        // If rendering fails the flag stays set, and there is no new attempt until the window is
        // shown again or a report is attached.
        Executed = true;
        ppViewer1->setDocument(report_->render());
    });
}

void TF_Preview::B_SairClick() { close(); }

void TF_Preview::B_ImprimeClick()
{
    // Does nothing when the report is already rendered. The document test is still needed, because
    // a failed rendering may leave the viewer without one.
    renderOnce();
    if (ppViewer1->hasDocument() && PrintDocument) PrintDocument(ppViewer1->document(), this);
}

void TF_Preview::B_SalvaPdfClick()
{
    renderOnce();
    if (!ppViewer1->hasDocument())
        return;
    QString path = ui::saveFileName(QStringLiteral("Salvar em PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    // "vendas" becomes "vendas.pdf", while "VENDAS.PDF" is kept because case is ignored.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    report::writePdf(ppViewer1->document(), path);
}

void TF_Preview::CB_ZoomChange(int index)
{
    using Z = report::Viewer::Zoom;
    switch (index) {
    case 0: ppViewer1->setZoom(Z::PageWidth); break;
    case 1: ppViewer1->setZoom(Z::WholePage); break;
    case 2: ppViewer1->setZoomPercentage(100); break;
    default: {
        // Entries from the fourth on carry their value in the text: "75%" loses its last character
        // and gives 75.
        QString t = CB_Zoom->itemText(index);
        t.chop(1);
        ppViewer1->setZoomPercentage(t.toInt());
    }
    }
    // Returns the keyboard to the page box, so the arrow keys scroll the page again instead of
    // choosing another zoom.
    E_Pagina->setFocus();
}

void TF_Preview::GotoTypedPage()
{
    bool ok = false;
    const int page = E_Pagina->text().toInt(&ok);
    if (ok) ppViewer1->gotoPage(page);
    // The box is rewritten from the viewer's current page whatever happened, so empty text or a
    // page the viewer did not go to is replaced by the page actually shown.
    E_Pagina->setText(QString::number(ppViewer1->absolutePageNo()));
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == E_Pagina) {
        // Focus events are only observed here and still reach the page box. Leaving the box acts
        // like Enter: the typed page is applied.
        if (event->type() == QEvent::FocusIn)
            renderOnce();
        else if (event->type() == QEvent::FocusOut)
            GotoTypedPage();
    }
    if ((watched == E_Pagina || watched == CB_Zoom) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Returning true stops the control from seeing the key, so Home, End and the left and
        // right arrows scroll the page instead of moving the text cursor. Digits are refused by
        // pageKey and reach the box as usual.
        if (pageKey(watched, k->key(), k->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::keyPressEvent(QKeyEvent* event)
{
    // Keys no control took (the focus on no control, or on one that ignores them) still page.
    if (pageKey(this, event->key(), event->modifiers()))
        return;
    QDialog::keyPressEvent(event);
}

bool TF_Preview::pageKey(QObject* from, int key, Qt::KeyboardModifiers mods)
{
    // Enter jumps to the typed page only from the page box; elsewhere it is left to the control or
    // the dialog.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && from != E_Pagina)
        return false;
    // Without Ctrl these four keys choose a zoom entry. With Ctrl they are handled below, so
    // Ctrl+Home goes to the first page even from the zoom list.
    if (from == CB_Zoom && !(mods & Qt::ControlModifier)
        && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End))
        return false;   // the zoom list's own choosing keys
    QScrollBar* vs = ppViewer1->verticalScrollBar();
    QScrollBar* hs = ppViewer1->horizontalScrollBar();
    // Only the four listed modifiers are compared, so the keypad flag does not spoil a Ctrl+Home
    // typed on the number pad. Ctrl+Shift+Home does not count and scrolls to the top of the
    // current page.
    const bool ctrlOnly = (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                          == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GotoTypedPage();
        return true;
    case Qt::Key_PageDown:
        // Scrolls ten steps at a time and turns the page only from the bottom. With a step of 20
        // and a maximum of 500, a press at 350 asks for 550, the scroll bar clamps it to 500, and
        // the next press turns the page. A page that fits the window has a maximum of 0 and turns
        // at each press.
        if (vs->value() >= vs->maximum()) {
            ppViewer1->nextPage();
            vs->setValue(0);
        } else {
            vs->setValue(vs->value() + 10 * vs->singleStep());
        }
        return true;
    case Qt::Key_PageUp:
        // The mirror of PageDown: from the top it turns back and lands at the bottom, so reading
        // continues upwards. The maximum is read after the page change.
        if (vs->value() <= 0) {
            ppViewer1->priorPage();
            vs->setValue(vs->maximum());
        } else {
            vs->setValue(vs->value() - 10 * vs->singleStep());
        }
        return true;
    case Qt::Key_Home:
        if (ctrlOnly) ppViewer1->firstPage();
        else vs->setValue(0);
        return true;
    case Qt::Key_End:
        if (ctrlOnly) ppViewer1->lastPage();
        else vs->setValue(vs->maximum());
        return true;
    // The arrows only scroll; at either end the scroll bar clamps the value and the page stays.
    case Qt::Key_Up: vs->setValue(vs->value() - vs->singleStep()); return true;
    case Qt::Key_Down: vs->setValue(vs->value() + vs->singleStep()); return true;
    case Qt::Key_Left: hs->setValue(hs->value() - hs->singleStep()); return true;
    case Qt::Key_Right: hs->setValue(hs->value() + hs->singleStep()); return true;
    default:
        return false;
    }
}
