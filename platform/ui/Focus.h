#pragma once
// Enter and exit handlers per control, with exit handlers that can refuse to let the focus go.
//
// When the focus is about to leave a control (Tab, Enter navigation, a mouse click on another control,
// setFocus, clearFocus), its exit check runs, then its exit handler. A check returning false or either of them
// throwing (db::Abort silently, anything else reported through ui::reportException) keeps the focus where it
// was: the control never sees its focus leave and the control that was to get the focus neither receives it
// nor runs its enter handler. Window activation changes and pop-ups run no handlers.
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

using ExitHandler = std::function<void()>;    // throw db::Abort to keep the focus
using ExitCheck = std::function<bool()>;      // false keeps the focus (the check has told the user)
using EnterHandler = std::function<void()>;
using KeyHandler = std::function<bool(QKeyEvent&)>;   // true consumes the key

// The screen's handlers of a control (its OnExit / OnEnter / OnKeyDown). An empty function removes one.
void setOnExit(QWidget* w, ExitHandler fn);
ExitHandler onExit(const QWidget* w);
void setOnEnter(QWidget* w, EnterHandler fn);
EnterHandler onEnter(const QWidget* w);
void setOnKeyDown(QWidget* w, KeyHandler fn);
// The control's own check, run before its exit handler (range checks, invalid dates, writing the edit into
// its field). Set by the control classes themselves.
void setExitCheck(QWidget* w, ExitCheck fn);

// Runs w's check and exit handler as a focus loss would; false when refused.
bool runExit(QWidget* w);
// Moves the focus to the next (or previous) control in tab order of w's window; false when the exit handler
// refused or no control can take the focus.
bool focusNext(QWidget* from, bool forward = true);
// Moves the focus to w; false when the focused control refused to let it go.
bool moveFocus(QWidget* w);
// Takes the focus away from whatever control of the form holds it, running its exit handler; false when refused.
bool leaveFocus(QWidget* form);

// Marks a control as handling Enter itself (grids that step through cells): Enter navigation passes it on.
void setWantsEnter(QWidget* w, bool on);
bool wantsEnter(const QWidget* w);

} // namespace ui
