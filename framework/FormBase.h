#pragma once
// What every base form shares: the white tool-bar frame across the top, a client area for the screen's
// own controls, one close path (close query, close, modal result) and guarded handlers.
#include <QDialog>

class QAction;
class QKeyEvent;
class QMenu;
class QVBoxLayout;

namespace ui {
class KeyPreview;
class ToolBar;
class ToolBarPanel;
class ToolButton;
} // namespace ui

class TFormBase : public QDialog {
    Q_OBJECT
public:
    explicit TFormBase(QWidget* parent = nullptr);

    ui::ToolBarPanel* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    ui::ToolBar* ToolBar1 = nullptr;
    QWidget* Bevel_Panel = nullptr;

    // Where derived screens lay out their controls, under the tool bar.
    QVBoxLayout* ClientLayout = nullptr;

    // The result a close request ends a modal run with (Rejected unless a handler sets another).
    int ModalResult = QDialog::Rejected;

    // The form's key preview (null on forms without one).
    ui::KeyPreview* keyPreview() const { return keyPreview_; }

protected:
    // Close request: FormCloseQuery may refuse; FormClose then runs and the modal run ends with ModalResult.
    virtual void FormCloseQuery(bool& CanClose) {}
    virtual void FormClose() {}
    // Show event of the screen (not of a window restored from minimised).
    virtual void FormShow() {}
    // Keys previewed by the form (key preview on): true consumes the key. The base rule is Enter navigation.
    virtual bool FormKeyPress(QKeyEvent& Key);

    // Runs a handler through the module's exception hook.
    template <class F>
    bool run(F&& f);
    bool runHandler(const std::function<void()>& f);

    // A flat bold navy button of the tool bar, appended after the ones already there.
    ui::ToolButton* addToolButton(const QString& caption, const QString& hint, const QIcon& icon);
    // The single forms' exit: B_Sair first in the tool bar (its click runs onClick) and the pop-up menu
    // PopupMenu3 with Sair1 on Esc (runs onEsc).
    struct ExitParts {
        ui::ToolButton* B_Sair;
        QMenu* PopupMenu3;
        QAction* Sair1;
    };
    ExitParts buildExit(const QString& hint, const QString& menuCaption, bool glyphAbove,
                        std::function<void()> onClick, std::function<void()> onEsc);
    // Turns key preview on; memos either take Enter as a new line or move on.
    void installKeyPreview(bool memoNewLine);
    // Border styles: single (fixed size once shown) or sizeable, with the title-bar boxes wanted.
    void setSizeable(bool sizeable, bool minimizeBox, bool maximizeBox);

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ui::KeyPreview* keyPreview_ = nullptr;
    bool sizeable_ = false;
};

template <class F>
bool TFormBase::run(F&& f)
{
    return runHandler(std::function<void()>(std::forward<F>(f)));
}
