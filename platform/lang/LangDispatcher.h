#pragma once
// The active language of the module's screens: 1 Portuguese, 2 Spanish, 3 English. Every per-form
// translation linked to a dispatcher retitles its form when the language changes.
#include <QObject>
#include <QStringList>

namespace lang {

class LangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LangDispatcher(QObject* parent = nullptr);
    ~LangDispatcher() override;

    // The dispatcher forms link to when they are given none: the one created last that is still alive.
    static LangDispatcher* current();

    int activeLanguage() const { return active_; }
    // Languages are numbered from 1; a number outside the list is refused (the language stays).
    bool setActiveLanguage(int language);
    int languageCount() const { return int(names_.size()); }
    const QStringList& languageNames() const { return names_; }   // "Portuguese", "Spanish", "English"

signals:
    void languageChanged(int language);

private:
    QStringList names_;
    int active_ = 1;
    LangDispatcher* previous_ = nullptr;
};

} // namespace lang
