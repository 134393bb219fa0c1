/*
 * Builds the frame shared by the dialogs, a tool bar above a client layout, and gives them one way
 * to close. A close request arrives in closeEvent, which asks FormCloseQuery, then runs FormClose
 * and ends the modal run with ModalResult. The handlers are started through run, so their
 * exceptions go to ui::guarded instead of into Qt's event loop. Derived constructors fill
 * ClientLayout, add their buttons and may choose another border style before the form is shown.
 */
#include "framework/FormBase.h"

#include "platform/ui/Guard.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Look.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QKeyEvent>
#include <QVBoxLayout>

TFormBase::TFormBase(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(ui::baseFont());
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    Panel_ToolBar = new ui::ToolBarPanel(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_TopToolBar = Panel_ToolBar->topStrip();
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = Panel_ToolBar->toolBar();
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Bevel_Panel = Panel_ToolBar->bevel();
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    v->addWidget(Panel_ToolBar);
    ClientLayout = new QVBoxLayout;
    ClientLayout->setContentsMargins(4, 4, 4, 4);
    v->addLayout(ClientLayout, 1);
    // The default is the single border without title-bar boxes. A derived constructor may call it
    // again, as the lookup dialogs do to become sizeable.
    setSizeable(false, false, false);
}

bool TFormBase::runHandler(const std::function<void()>& f) { return ui::guarded(this, f); }

ui::ToolButton* TFormBase::addToolButton(const QString& caption, const QString& hint, const QIcon& icon)
{
    auto* b = new ui::ToolButton(caption, icon, hint, ToolBar1);
    ToolBar1->addButton(b);
    return b;
}

TFormBase::ExitParts TFormBase::buildExit(const QString& hint, const QString& menuCaption, bool glyphAbove,
                                          std::function<void()> onClick, std::function<void()> onEsc)
{
    ExitParts p{};
    p.B_Sair = addToolButton(QStringLiteral("&Sair"), hint, ui::glyph(ui::Glyph::Exit));
    p.B_Sair->setObjectName(QStringLiteral("B_Sair"));
    if (glyphAbove)
        p.B_Sair->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    connect(p.B_Sair, &QAbstractButton::clicked, this, [this, onClick] { run(onClick); });

    p.PopupMenu3 = new QMenu(this);
    p.PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    p.Sair1 = p.PopupMenu3->addAction(menuCaption);
    p.Sair1->setObjectName(QStringLiteral("Sair1"));
    p.Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    p.Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(p.Sair1);   // the shortcut works without the menu open
    connect(p.Sair1, &QAction::triggered, this, [this, onEsc] { run(onEsc); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* menu = p.PopupMenu3;
    connect(this, &QWidget::customContextMenuRequested, menu, [this, menu](const QPoint& at) {
        menu->popup(mapToGlobal(at));
    });
    return p;
}

// Calling it again keeps the same KeyPreview and only changes how memos treat Enter.
void TFormBase::installKeyPreview(bool memoNewLine)
{
    if (!keyPreview_)
        keyPreview_ = new ui::KeyPreview(this);
    keyPreview_->memoEnter = memoNewLine ? ui::KeyPreview::MemoEnter::NewLine : ui::KeyPreview::MemoEnter::MovesOn;
    // Goes through the virtual FormKeyPress, so a screen's override sees the key first and can
    // still call the base for Enter navigation.
    keyPreview_->onKeyPress = [this](QKeyEvent& e) { return FormKeyPress(e); };
}

bool TFormBase::FormKeyPress(QKeyEvent& Key) { return keyPreview_ && keyPreview_->enterNavigate(Key); }

void TFormBase::setSizeable(bool sizeable, bool minimizeBox, bool maximizeBox)
{
    sizeable_ = sizeable;
    // The flags are built from nothing, so a box that is not asked for disappears. Qt hides a
    // visible window when its flags change, so this belongs before the first show.
    Qt::WindowFlags f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizeBox)
        f |= Qt::WindowMinimizeButtonHint;
    if (maximizeBox)
        f |= Qt::WindowMaximizeButtonHint;
    if (!sizeable)
        f |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(f);
    setSizeGripEnabled(sizeable);
}

void TFormBase::closeEvent(QCloseEvent* e)
{
    bool canClose = true;
    // The form stays open in two cases: the query handler set canClose to false, or run itself
    // returned false. A failed query therefore counts as a refusal.
    if (!run([&] { FormCloseQuery(canClose); }) || !canClose) {
        e->ignore();
        return;
    }
    run([&] { FormClose(); });
    e->accept();
    // Ends a modal run with the result the handlers chose (QDialog's own close would always reject).
    done(ModalResult);
}

void TFormBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring from minimised.
    // They must not reset ModalResult or run FormShow a second time.
    if (e->spontaneous())
        return;
    // Fixed only now, when the derived screen has added its controls. A form of 300x200 whose
    // layout needs 340x180 is fixed at 340x200, so nothing is cut off.
    if (!sizeable_)
        setFixedSize(size().expandedTo(minimumSizeHint()));
    // Cleared on every real show, so a form that is kept and shown again does not start with the
    // result of its last run. It comes before FormShow, which may set another.
    ModalResult = QDialog::Rejected;
    run([&] { FormShow(); });
}

void TFormBase::keyPressEvent(QKeyEvent* e)
{
    // Esc asks to close like any other close request (QDialog would reject without asking).
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}
