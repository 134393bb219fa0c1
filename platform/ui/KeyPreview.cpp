/*
 * Registers itself as a property of the form, where of() finds it by walking up from the focused
 * control. The focus filter then passes each key to preview(), which tries onKeyDown, then
 * onKeyPress or the Enter rule.
 */
#include "platform/ui/KeyPreview.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

namespace {
const char* kProperty = "ui_keyPreview";
}

KeyPreview::KeyPreview(QWidget* form) : QObject(form), form_(form)
{
    form->setProperty(kProperty, QVariant::fromValue<QObject*>(this));
    setOnKeyDown(form, {});   // makes sure the focus filter is installed
}

KeyPreview::~KeyPreview()
{
    // A later preview may have taken over the property; its registration must stay.
    if (form_ && form_->property(kProperty).value<QObject*>() == this)
        form_->setProperty(kProperty, QVariant());
}

KeyPreview* KeyPreview::of(const QWidget* w)
{
    // A dialog opened over a form has its own keys: stop at the window.
    for (const QWidget* c = w; c; c = c->isWindow() ? nullptr : c->parentWidget()) {
        QVariant v = c->property(kProperty);
        if (v.isValid())
            if (auto* p = qobject_cast<KeyPreview*>(v.value<QObject*>()))
                return p;
    }
    return nullptr;
}

bool KeyPreview::preview(QKeyEvent& e)
{
    bool consumed = false;
    const bool ok = guarded([&] {
        if (onKeyDown && onKeyDown(e)) {
            consumed = true;
            return;
        }
        // Arrows, function keys and other keys without text stop here; only onKeyDown sees them.
        if (e.text().isEmpty())
            return;
        if (onKeyPress)
            consumed = onKeyPress(e);
        else
            consumed = enterNavigate(e);
    });
    // A handler that failed has dealt with the key.
    return consumed || !ok;
}

bool KeyPreview::enterNavigate(QKeyEvent& e)
{
    if (!enterNavigation || (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter))
        return false;
    QWidget* f = QApplication::focusWidget();
    if (!f)
        return false;
    // Any widget between the focused one and the form can claim Enter, as the focus often sits in
    // an inner editor or viewport.
    for (QWidget* c = f; c && c != form_; c = c->parentWidget()) {
        if (wantsEnter(c))
            return false;
        if (auto* grid = qobject_cast<DataGrid*>(c)) {
            grid->stepColumn();
            return false;   // the grid sees the key as well
        }
    }
    if (qobject_cast<QPlainTextEdit*>(f) || qobject_cast<QTextEdit*>(f)) {
        if (memoEnter == MemoEnter::NewLine)
            return false;
    }
    focusNext(f, true);
    // Consumed even when the exit handler refused or no next control exists.
    return true;
}

} // namespace ui
