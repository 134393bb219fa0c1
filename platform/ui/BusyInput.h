#pragma once
// What a screen busy in a call of its own drops from the user: keys (Esc is the caller's to read), clicks,
// the wheel, context menus and close requests, so that nothing else starts before the call returns.
#include <QEvent>
#include <QKeyEvent>

namespace ui {

enum class BusyInput { Pass, Drop, Escape };

inline BusyInput busyInput(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape ? BusyInput::Escape : BusyInput::Drop;
    case QEvent::ShortcutOverride:
        event->accept();   // taken as a key press, so no shortcut fires
        return BusyInput::Drop;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Close:
    case QEvent::ContextMenu:
        return BusyInput::Drop;
    default:
        return BusyInput::Pass;
    }
}

} // namespace ui
