/*
 * Holds the texts of one form per language and writes them into its widgets by object name. The
 * dispatcher's languageChanged signal drives apply(int), which walks captions and then hints,
 * takes each text through pick and finds each object through target. String ids are not pushed
 * into widgets; they are looked up on request.
 */
#include "platform/lang/FormTranslation.h"
#include "platform/lang/LangDispatcher.h"
#include <QAction>
#include <QWidget>

namespace lang {

FormTranslation::FormTranslation(QWidget* form, LangDispatcher* dispatcher)
    : QObject(form), form_(form), dispatcher_(dispatcher ? dispatcher : LangDispatcher::current())
{
    if (dispatcher_)
        connect(dispatcher_, &LangDispatcher::languageChanged, this, qOverload<int>(&FormTranslation::apply));
}

void FormTranslation::setCaption(const QString& objectName, const QStringList& texts)
{
    // A name set again gets its new texts but keeps its place in the order, so apply handles it
    // once.
    if (!captions_.contains(objectName))
        captionOrder_ << objectName;
    captions_.insert(objectName, texts);
}

void FormTranslation::setHint(const QString& objectName, const QStringList& texts)
{
    if (!hints_.contains(objectName))
        hintOrder_ << objectName;
    hints_.insert(objectName, texts);
}

void FormTranslation::setString(const QString& id, const QStringList& texts) { strings_.insert(id, texts); }

// The QPointer turns null when the dispatcher is destroyed, and the form then falls back to
// language 1.
int FormTranslation::language() const { return dispatcher_ ? dispatcher_->activeLanguage() : 1; }

QString FormTranslation::pick(const QStringList& texts, int language)
{
    // value() gives an empty string past the end, so short lists work too: {"Sim", "Sí"} with
    // language 3 reads index 2, finds nothing and returns "Sim".
    const QString own = texts.value(language - 1);
    return own.isEmpty() ? texts.value(0) : own;
}

QString FormTranslation::GetTextOrDefault(const QString& id) const
{
    const auto it = strings_.constFind(id);
    return it == strings_.constEnd() ? QString() : pick(*it, language());
}

QObject* FormTranslation::target(const QString& objectName) const
{
    // findChild searches descendants only, so the form's own name has to be compared first.
    if (form_->objectName() == objectName)
        return form_;
    return form_->findChild<QObject*>(objectName);
}

void FormTranslation::apply() { apply(language()); }

void FormTranslation::apply(int language)
{
    for (const QString& name : std::as_const(captionOrder_)) {
        QObject* o = target(name);
        if (!o)
            continue;
        const QString text = pick(captions_.value(name), language);
        auto* w = qobject_cast<QWidget*>(o);
        if (o == form_ || (w && w->isWindow()))
            w->setWindowTitle(text);
        else if (o->metaObject()->indexOfProperty("text") >= 0)
            o->setProperty("text", text);
        else if (o->metaObject()->indexOfProperty("title") >= 0)
            o->setProperty("title", text);
        else if (w)
            w->setWindowTitle(text);
    }
    for (const QString& name : std::as_const(hintOrder_)) {
        QObject* o = target(name);
        const QString text = pick(hints_.value(name), language);
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setToolTip(text);
        else if (auto* a = qobject_cast<QAction*>(o))
            a->setToolTip(text);
    }
}

} // namespace lang
