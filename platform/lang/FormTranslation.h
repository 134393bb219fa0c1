#pragma once
// The translation table of one form: captions, hints and string ids (IDS_0 ...) in each language of the
// dispatcher. Widgets are found by object name inside the form (the form's own name targets its title).
// Captions go to the widget's "text" property (buttons, labels, actions), else "title" (group boxes), else
// the window title; hints go to the tool tip. A text left empty in a language falls back to language 1.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace lang {

class LangDispatcher;

class FormTranslation : public QObject {
    Q_OBJECT
public:
    // Links to the dispatcher given, or LangDispatcher::current() when null; the form owns this object.
    explicit FormTranslation(QWidget* form, LangDispatcher* dispatcher = nullptr);

    // texts[0] is language 1, texts[1] language 2 and so on.
    void setCaption(const QString& objectName, const QStringList& texts);
    void setHint(const QString& objectName, const QStringList& texts);
    void setString(const QString& id, const QStringList& texts);

    // The text of a string id in the active language (language 1's when that one is empty); empty when
    // the id is unknown.
    QString GetTextOrDefault(const QString& id) const;

    int language() const;
    // Writes the captions and hints of a language into the form's widgets. Runs by itself on every
    // change of the dispatcher's language; call it once after the form has built its widgets.
    void apply();
    void apply(int language);

private:
    static QString pick(const QStringList& texts, int language);
    QObject* target(const QString& objectName) const;

    QWidget* form_;
    QPointer<LangDispatcher> dispatcher_;
    QHash<QString, QStringList> captions_, hints_, strings_;
    QStringList captionOrder_, hintOrder_;
};

} // namespace lang
