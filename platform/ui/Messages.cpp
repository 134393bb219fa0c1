/*
 * Builds every modal question as a ShownMessage first, then either hands it to the installed
 * ScriptedMessages or shows the real Qt dialog. The message functions all go through showBox;
 * input boxes, file dialogs and beeps make the same check for themselves. The constructor of
 * ScriptedMessages puts it on top of a stack linked by previous_ and its destructor takes it off
 * again, so installing a script is just a matter of scope. Within a script, answers, inputs and
 * files are separate queues, while all calls share one record in the order they happened.
 */
#include "platform/ui/Messages.h"
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

namespace ui {

namespace {

// Returns a reference to the pointer, not a copy, so that the constructor and destructor of
// ScriptedMessages can assign through it. Null means that real dialogs are shown.
ScriptedMessages*& current()
{
    static ScriptedMessages* script = nullptr;
    return script;
}

// Shared by the real box and the script, so an unanswered question gives the same result in both.
// The final return is reached only by a value outside the enum.
Button closedAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return Button::OK;
    case Buttons::OKCancel: return Button::Cancel;
    case Buttons::YesNo: return Button::No;
    case Buttons::YesNoCancel: return Button::Cancel;
    }
    return Button::None;
}

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The script is asked before any widget is built, so scripted calls open no window. The order of
// items matters below: the first button becomes the default and the last one the escape button.
Button showBox(const QString& text, const QString& caption, MsgKind kind, Buttons buttons, ShownMessage::Via via)
{
    ShownMessage m{via, text, caption, kind, buttons, Button::None};
    if (ScriptedMessages* s = current())
        return s->take(m);

    QMessageBox box(iconOf(kind), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    struct Item { Button b; const char* label; QMessageBox::ButtonRole role; };
    QList<Item> items;
    switch (buttons) {
    case Buttons::OK: items = {{Button::OK, "OK", QMessageBox::AcceptRole}}; break;
    case Buttons::OKCancel:
        items = {{Button::OK, "OK", QMessageBox::AcceptRole}, {Button::Cancel, "Cancelar", QMessageBox::RejectRole}};
        break;
    case Buttons::YesNo:
        items = {{Button::Yes, "Sim", QMessageBox::YesRole}, {Button::No, "Não", QMessageBox::NoRole}};
        break;
    case Buttons::YesNoCancel:
        items = {{Button::Yes, "Sim", QMessageBox::YesRole}, {Button::No, "Não", QMessageBox::NoRole},
                 {Button::Cancel, "Cancelar", QMessageBox::RejectRole}};
        break;
    }
    QList<QPair<QAbstractButton*, Button>> map;
    // The labels hold non-ASCII text such as "Não", hence fromUtf8. Each created button is kept
    // with its result because exec() does not return a usable code for custom buttons.
    for (const Item& it : items)
        map.append({box.addButton(QString::fromUtf8(it.label), it.role), it.b});
    box.setDefaultButton(static_cast<QPushButton*>(map.first().first));
    // For YesNoCancel, Enter gives Yes and Esc gives Cancel, in line with closedAnswer. With a
    // single OK button, both are that button.
    box.setEscapeButton(map.last().first);
    box.exec();
    for (const auto& [button, result] : map)
        if (box.clickedButton() == button)
            return result;
    return closedAnswer(buttons);
}

} // namespace

QString kindCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning: return QStringLiteral("Aviso");
    case MsgKind::Error: return QStringLiteral("Erro");
    case MsgKind::Information: return QStringLiteral("Informação");
    case MsgKind::Confirmation: return QStringLiteral("Confirmação");
    }
    return {};
}

Button MessageDlg(const QString& text, MsgKind kind, Buttons buttons)
{
    return showBox(text, kindCaption(kind), kind, buttons, ShownMessage::Via::Dialog);
}

Button MessageBox(const QString& text, const QString& caption, MsgKind kind, Buttons buttons)
{
    return showBox(text, caption, kind, buttons, ShownMessage::Via::Box);
}

void ShowMessage(const QString& text)
{
    showBox(text, QApplication::applicationDisplayName(), MsgKind::Information, Buttons::OK,
            ShownMessage::Via::Show);
}

// An accepted empty text comes back as an empty string, not as nullopt, so callers can tell it
// from a cancel. A script does not see the proposed value.
std::optional<QString> InputQuery(const QString& caption, const QString& prompt, const QString& value)
{
    ShownMessage m{ShownMessage::Via::Input, prompt, caption, MsgKind::Information, Buttons::OKCancel,
                   Button::None};
    if (ScriptedMessages* s = current())
        return s->takeInput(m);
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    return InputQuery(caption, prompt, defaultValue).value_or(defaultValue);
}

// The record keeps the start directory as its text, since a file dialog has no message; the filter
// is not recorded.
QString openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    ShownMessage m{ShownMessage::Via::OpenFile, dir, caption, MsgKind::Information, Buttons::OKCancel,
                   Button::None};
    if (ScriptedMessages* s = current())
        return s->takeFile(m);
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    ShownMessage m{ShownMessage::Via::SaveFile, dir, caption, MsgKind::Information, Buttons::OKCancel,
                   Button::None};
    if (ScriptedMessages* s = current())
        return s->takeFile(m);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString clipboardText() { return QGuiApplication::clipboard()->text(); }
void setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void beep()
{
    // Recorded directly, without take, so a beep uses up no scripted answer.
    if (ScriptedMessages* s = current()) {
        s->record(ShownMessage{ShownMessage::Via::Beep, {}, {}, MsgKind::Information, Buttons::OK, Button::None});
        return;
    }
    QApplication::beep();
}

// --- scripted double -----------------------------------------------------------------------------------

ScriptedMessages::ScriptedMessages() : previous_(current()) { current() = this; }

ScriptedMessages::~ScriptedMessages()
{
    // Steps back only when this instance is the active one; a newer script stays in place.
    if (current() == this)
        current() = previous_;
}

ScriptedMessages& ScriptedMessages::answer(Button b)
{
    answers_.append(b);
    return *this;
}

ScriptedMessages& ScriptedMessages::input(std::optional<QString> text)
{
    inputs_.append(std::move(text));
    return *this;
}

ScriptedMessages& ScriptedMessages::file(const QString& path)
{
    files_.append(path);
    return *this;
}

// File dialogs are included too, and add their start directory as the text.
QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const ShownMessage& m : shown_)
        if (m.via != ShownMessage::Via::Beep)
            out.append(m.text);
    return out;
}

// Beeps count here, unlike in texts(). The reference points into the record, so copy it before
// further calls or clear().
const ShownMessage& ScriptedMessages::last() const
{
    if (shown_.isEmpty())
        throw std::out_of_range("no message was shown");
    return shown_.last();
}

int ScriptedMessages::beeps() const
{
    int n = 0;
    for (const ShownMessage& m : shown_)
        n += m.via == ShownMessage::Via::Beep;
    return n;
}

// Empties the script as well as the record, but the instance stays installed.
void ScriptedMessages::clear()
{
    answers_.clear();
    inputs_.clear();
    files_.clear();
    shown_.clear();
}

// The scripted button is returned as it is, without a check that it belongs to m.buttons.
Button ScriptedMessages::take(const ShownMessage& m)
{
    ShownMessage rec = m;
    rec.answer = answers_.isEmpty() ? closedAnswer(m.buttons) : answers_.takeFirst();
    shown_.append(rec);
    return rec.answer;
}

// A scripted nullopt and an empty queue both end as a cancel, but only the former takes an entry
// from the queue.
std::optional<QString> ScriptedMessages::takeInput(const ShownMessage& m)
{
    std::optional<QString> v = inputs_.isEmpty() ? std::nullopt : inputs_.takeFirst();
    ShownMessage rec = m;
    rec.answer = v ? Button::OK : Button::Cancel;
    shown_.append(rec);
    return v;
}

QString ScriptedMessages::takeFile(const ShownMessage& m)
{
    QString v = files_.isEmpty() ? QString() : files_.takeFirst();
    ShownMessage rec = m;
    rec.answer = v.isEmpty() ? Button::Cancel : Button::OK;
    shown_.append(rec);
    return v;
}

} // namespace ui
