#pragma once
// The message service: modal message boxes with Portuguese buttons, input boxes, file dialogs, clipboard.
// Tests install ScriptedMessages, which answers from a script and records every message instead of showing it.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ui {

enum class MsgKind { Warning, Error, Information, Confirmation };

// Values are the classic modal results so code that stores them as numbers keeps working (6 = Yes).
enum class Button { None = 0, OK = 1, Cancel = 2, Yes = 6, No = 7 };

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };

// A message box of one of the four kinds with the system title of its kind ("Aviso", "Erro", "Informação",
// "Confirmação"). Closing the box without a button answers as the last button of the set (Cancel / No).
Button MessageDlg(const QString& text, MsgKind kind, Buttons buttons = Buttons::OK);
// A system message box with its own caption (".:: Advertência ::.", "Atenção").
Button MessageBox(const QString& text, const QString& caption, MsgKind kind = MsgKind::Information,
                  Buttons buttons = Buttons::OK);
// A plain box with the application's name as caption and an OK button.
void ShowMessage(const QString& text);
// An input box; the entered text, or nullopt when cancelled.
std::optional<QString> InputQuery(const QString& caption, const QString& prompt, const QString& value = {});
// Like InputQuery, but returns the default when cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue = {});
// File dialogs; empty when cancelled. filter as Qt writes it: "PDF (*.pdf);;Todos (*)".
QString openFileName(const QString& caption, const QString& dir = {}, const QString& filter = {});
QString saveFileName(const QString& caption, const QString& dir = {}, const QString& filter = {});
QString clipboardText();
void setClipboardText(const QString& text);
void beep();

// The title a MessageDlg of that kind carries.
QString kindCaption(MsgKind kind);

struct ShownMessage {
    enum class Via { Dialog, Box, Show, Input, OpenFile, SaveFile, Beep };
    Via via = Via::Dialog;
    QString text;       // the message, or the prompt of an input box
    QString caption;    // the window title
    MsgKind kind = MsgKind::Information;
    Buttons buttons = Buttons::OK;
    Button answer = Button::None;
};

// While alive, replaces every dialog of the service: answers come from the script in order and every call is
// recorded. Unscripted questions answer as if the box was closed (the last button); unscripted input boxes
// and file dialogs are cancelled. Nested instances stack: the newest one is used.
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    ScriptedMessages& answer(Button b);
    ScriptedMessages& input(std::optional<QString> text);   // nullopt: the user cancels
    ScriptedMessages& file(const QString& path);            // "" : the user cancels

    const QList<ShownMessage>& shown() const { return shown_; }
    QStringList texts() const;                // the texts shown, in order (beeps left out)
    const ShownMessage& last() const;         // throws std::out_of_range when nothing was shown
    int beeps() const;
    int pendingAnswers() const { return int(answers_.size() + inputs_.size() + files_.size()); }
    void clear();

    // Used by the service.
    Button take(const ShownMessage& m);
    std::optional<QString> takeInput(const ShownMessage& m);
    QString takeFile(const ShownMessage& m);
    void record(const ShownMessage& m) { shown_.append(m); }

private:
    QList<Button> answers_;
    QList<std::optional<QString>> inputs_;
    QStringList files_;
    QList<ShownMessage> shown_;
    ScriptedMessages* previous_ = nullptr;
};

} // namespace ui
