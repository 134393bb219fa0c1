/*
 * An event filter on the application turns Qt's focus events into the check, exit and enter
 * handlers that each control carries in a child object. When a control refuses to let go, the
 * filter gives it the focus back and swallows the events of both moves, so neither control
 * notices. focusNext, moveFocus and leaveFocus therefore just ask Qt for the move and then look at
 * where the focus ended up. The filter must be installed before any of this works, so the setters
 * and movers go through FocusFilter::instance(), which needs a QApplication.
 */
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include "platform/ui/KeyPreview.h"
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// Handlers ride on the control as a child object, so they go when it goes.
class Handlers : public QObject {
public:
    explicit Handlers(QWidget* owner) : QObject(owner) { setObjectName(QStringLiteral("ui_handlers")); }
    ExitCheck check;
    ExitHandler exit;
    EnterHandler enter;
    KeyHandler keyDown;
    bool wantsEnter = false;
};

Handlers* find(const QWidget* w)
{
    // Direct children only: a deeper search would give a container the handlers of a control
    // inside it.
    return w ? w->findChild<Handlers*>(QStringLiteral("ui_handlers"), Qt::FindDirectChildrenOnly) : nullptr;
}

// Window activation, pop-up and menu bar reasons are left out: there the focus is expected back,
// so leaving is no real exit.
bool runsHandlers(Qt::FocusReason r)
{
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason
           || r == Qt::ShortcutFocusReason || r == Qt::OtherFocusReason;
}

class FocusFilter : public QObject {
public:
    static FocusFilter& instance()
    {
        static FocusFilter* f = [] {
            auto* filter = new FocusFilter(qApp);
            qApp->installEventFilter(filter);
            return filter;
        }();
        return *f;
    }

    // Finds or creates, so a control has one Handlers object however many setters are called; the
    // control owns it.
    Handlers* handlers(QWidget* w)
    {
        instance();
        Handlers* h = find(w);
        return h ? h : new Handlers(w);
    }

    // Runs the check and the exit handler; false when refused.
    bool runExit(QWidget* w)
    {
        Handlers* h = find(w);
        if (!h)
            return true;
        // A handler that moves the focus itself (a message box, setFocus) must not start other handlers.
        QPointer<QWidget> guard(w);
        // Only the outermost call clears the flag. A nested runExit that cleared it would let the
        // rest of the outer handler's focus moves start handlers.
        const bool outer = !inExit_;
        inExit_ = true;
        bool ok = true;
        try {
            // The check may delete the control, and h with it; guard is tested before h is touched
            // again.
            if (h->check && !h->check())
                ok = false;
            else if (guard && h->exit)
                h->exit();
        } catch (...) {
            ok = false;
            reportException(std::current_exception());
        }
        if (outer)
            inExit_ = false;
        return ok;
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusOut:
            return focusOut(o, static_cast<QFocusEvent*>(e));
        case QEvent::FocusIn:
            return focusIn(o, static_cast<QFocusEvent*>(e));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return blockedMouse(o, e);
        case QEvent::KeyPress:
            return key(o, static_cast<QKeyEvent*>(e));
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    bool focusOut(QObject* o, QFocusEvent* e)
    {
        if (restoring_)
            return true;   // the half-done move being undone: nobody sees it
        if (!o->isWidgetType() || inExit_ || !runsHandlers(e->reason()))
            return false;
        auto* w = static_cast<QWidget*>(o);
        Handlers* h = find(w);
        if (!h || (!h->check && !h->exit))
            return false;
        // A control being hidden or disabled cannot keep the focus, so there is nothing to ask.
        if (!w->isVisible() || !w->isEnabled())
            return false;
        // Qt names the new focus widget before it sends FocusOut, so this is already the control
        // the focus is going to, or null after clearFocus.
        QPointer<QWidget> next = QApplication::focusWidget();
        QPointer<QWidget> self(w);
        if (runExit(w))
            return false;
        // A control that its own handler deleted, hid or disabled cannot take the focus back, so
        // the move goes on despite the refusal.
        if (!self || !self->isVisible() || !self->isEnabled())
            return false;
        // A click moves the focus before its press is delivered; remembering the target lets
        // blockedMouse swallow the press that follows.
        if (e->reason() == Qt::MouseFocusReason && next && next != self)
            mouseBlocked_ = next;
        // The handler may have put the focus back itself. Otherwise this setFocus sends a nested
        // FocusOut and FocusIn, which restoring_ hides from both controls and from the handlers.
        if (QApplication::focusWidget() != self) {
            restoring_ = true;
            self->setFocus(Qt::OtherFocusReason);
            restoring_ = false;
        }
        return true;
    }

    bool focusIn(QObject* o, QFocusEvent* e)
    {
        if (restoring_)
            return true;
        if (!o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        QWidget* window = w->window();
        // The control that last got the focus in this window, recorded even when no handler runs.
        // Switching back to the window finds last == w and is no entry; a window's first
        // activation finds null and is one.
        QPointer<QWidget>& last = lastEntered_[window];
        // The entry's pointer also turns null when its control is deleted, so the set tells
        // whether the window is already connected. Cleaning up on destroyed matters because a
        // later window could reuse the address.
        if (!last && !windowsWatched_.contains(window)) {
            windowsWatched_.insert(window);
            connect(window, &QObject::destroyed, this, [this, window] {
                lastEntered_.remove(window);
                windowsWatched_.remove(window);
            });
        }
        // Coming back to a window whose control never lost the focus is not an entry.
        const bool entering = runsHandlers(e->reason()) || last != w;
        last = w;
        if (!entering || inExit_)
            return false;
        if (Handlers* h = find(w); h && h->enter)
            guarded(h->enter);
        return false;
    }

    bool blockedMouse(QObject* o, QEvent* e)
    {
        if (!mouseBlocked_ || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        // A new press elsewhere lifts the block, while a release elsewhere leaves it standing.
        if (w != mouseBlocked_ && !mouseBlocked_->isAncestorOf(w)) {
            if (e->type() != QEvent::MouseButtonRelease)
                mouseBlocked_ = nullptr;
            return false;
        }
        // The click that tried to take the focus must not act on the control it was refused to.
        if (e->type() == QEvent::MouseButtonRelease)
            mouseBlocked_ = nullptr;
        return true;
    }

    bool key(QObject* o, QKeyEvent* e)
    {
        // Unaccepted keys travel up to the parents; only the first delivery is previewed.
        if (!o->isWidgetType() || o != QApplication::focusWidget())
            return false;
        auto* w = static_cast<QWidget*>(o);
        // The form's preview comes first, then the nearest keyDown handler from the control up to
        // its window. The search ends at that handler even if it declines the key, and one that
        // throws leaves the key unconsumed.
        if (KeyPreview* p = KeyPreview::of(w); p && p->preview(*e))
            return true;
        for (QWidget* c = w; c; c = c->isWindow() ? nullptr : c->parentWidget()) {
            Handlers* h = find(c);
            if (h && h->keyDown) {
                bool consumed = false;
                guarded([&] { consumed = h->keyDown(*e); });
                return consumed;
            }
        }
        return false;
    }

    bool restoring_ = false;
    bool inExit_ = false;
    QPointer<QWidget> mouseBlocked_;
    QHash<QWidget*, QPointer<QWidget>> lastEntered_;
    QSet<QWidget*> windowsWatched_;
};

bool canTakeFocus(QWidget* w)
{
    // The mask admits StrongFocus and WheelFocus, which contain the TabFocus bit, but not
    // ClickFocus (2 & 1 is 0). A widget with a proxy is passed over because the proxy has its own
    // place in the chain.
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

} // namespace

void setOnExit(QWidget* w, ExitHandler fn) { FocusFilter::instance().handlers(w)->exit = std::move(fn); }
ExitHandler onExit(const QWidget* w)
{
    Handlers* h = find(w);
    return h ? h->exit : ExitHandler();
}
void setOnEnter(QWidget* w, EnterHandler fn) { FocusFilter::instance().handlers(w)->enter = std::move(fn); }
EnterHandler onEnter(const QWidget* w)
{
    Handlers* h = find(w);
    return h ? h->enter : EnterHandler();
}
void setOnKeyDown(QWidget* w, KeyHandler fn) { FocusFilter::instance().handlers(w)->keyDown = std::move(fn); }
void setExitCheck(QWidget* w, ExitCheck fn) { FocusFilter::instance().handlers(w)->check = std::move(fn); }
void setWantsEnter(QWidget* w, bool on) { FocusFilter::instance().handlers(w)->wantsEnter = on; }
bool wantsEnter(const QWidget* w)
{
    Handlers* h = find(w);
    return h && h->wantsEnter;
}

bool runExit(QWidget* w) { return FocusFilter::instance().runExit(w); }

bool moveFocus(QWidget* w)
{
    FocusFilter::instance();
    w->setFocus(Qt::OtherFocusReason);
    // A focus proxy inside w may be what really got the focus, hence the ancestor test. The result
    // is also false when Qt cannot focus w, for example because it is hidden.
    return QApplication::focusWidget() == w || w->isAncestorOf(QApplication::focusWidget());
}

bool focusNext(QWidget* from, bool forward)
{
    FocusFilter::instance();
    QWidget* window = from->window();
    QWidget* w = from;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // The focus chain is a ring, so coming round to the start means that no candidate exists.
        if (!w || w == from)
            return false;
        // Children of from are skipped so that a composite control is left as a whole.
        if (w->window() == window && canTakeFocus(w) && !from->isAncestorOf(w))
            break;
    }
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return QApplication::focusWidget() == w;
}

bool leaveFocus(QWidget* form)
{
    FocusFilter::instance();
    QWidget* f = QApplication::focusWidget();
    // With the focus outside the form there is nothing to leave, and no handler runs.
    if (!f || (f != form && !form->isAncestorOf(f)))
        return true;
    f->clearFocus();
    // A handler that sent the focus to some other control counts as having let it go.
    return QApplication::focusWidget() != f;
}

} // namespace ui
