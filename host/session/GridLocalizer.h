#pragma once
// Texts of the grid suite (column menus, filter dialogs, navigator hints) in another language, read
// from "traducaodevexpress.ini":
//   [Languages]
//   English
//   Português (Brasil)
//   [Português (Brasil)]
//   GroupByBox=Arraste um cabeçalho de coluna aqui para agrupar
// The [Languages] lines list the languages in order (a "n=Name" line counts as "Name"); each language's
// section holds key=text lines. Inactive until activated; while inactive text() gives the fallback.
#include <QHash>
#include <QObject>
#include <QStringList>

namespace host {

class GridLocalizer : public QObject {
    Q_OBJECT
public:
    explicit GridLocalizer(QObject* parent = nullptr) : QObject(parent) {}

    // false when the file cannot be read (nothing changes then).
    bool loadFromFile(const QString& path);
    const QStringList& languages() const { return languages_; }
    // Index into languages(), clamped to the list; -1 when the list is empty.
    void setLanguageIndex(int index);
    int languageIndex() const { return index_; }
    QString languageName() const { return languages_.value(index_); }

    bool active() const { return active_; }
    void setActive(bool on);

    QString text(const QString& key, const QString& fallback = {}) const;

signals:
    void changed();

private:
    QStringList languages_;
    QHash<QString, QHash<QString, QString>> sections_;
    int index_ = -1;
    bool active_ = false;
};

} // namespace host
