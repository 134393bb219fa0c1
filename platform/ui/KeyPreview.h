#pragma once
// Key preview of a form: the form's hooks see every key before the focused control, and Enter moves to the next
// control in tab order (in a data grid to the next column, wrapping to the first; in a memo as memoEnter says).
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    enum class MemoEnter { NewLine, MovesOn };

    // Owned by the form; previews keys while the form lives.
    explicit KeyPreview(QWidget* form);
    ~KeyPreview() override;
    QWidget* form() const { return form_; }

    // FormKeyDown: every key press. true consumes it (the control never sees it).
    std::function<bool(QKeyEvent&)> onKeyDown;
    // FormKeyPress: key presses that type a character (including Enter, Esc, Backspace). true consumes it.
    // When set it replaces the built-in Enter rule; call enterNavigate from it to keep that rule.
    std::function<bool(QKeyEvent&)> onKeyPress;

    bool enterNavigation = true;
    MemoEnter memoEnter = MemoEnter::NewLine;

    // The Enter rule; true when it consumed the key.
    bool enterNavigate(QKeyEvent& e);

    // Called by the focus filter for a key bound to a control of this form; true consumes it.
    bool preview(QKeyEvent& e);

    // The nearest preview of a control's forms, or nullptr.
    static KeyPreview* of(const QWidget* w);

private:
    QWidget* form_;
};

} // namespace ui
