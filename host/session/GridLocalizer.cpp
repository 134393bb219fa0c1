/*
 * Parses the translation file into a language list and one key/text table per language, then
 * serves texts from the table of the current index. Loading fills local containers and replaces
 * the members only at the end; changed() tells listeners to fetch their texts again.
 */
#include "host/session/GridLocalizer.h"
#include <QFile>
#include <QTextStream>

namespace host {

bool GridLocalizer::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QStringList languages;
    QHash<QString, QHash<QString, QString>> sections;
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf(u'=');
        if (section.compare(QLatin1String("Languages"), Qt::CaseInsensitive) == 0) {
            const QString name = (eq < 0 ? line : line.mid(eq + 1)).trimmed();
            if (!name.isEmpty())
                languages << name;
        } else if (eq > 0 && !section.isEmpty()) {
            // Only the first equals sign splits, so "A=b=c" gives key A and text "b=c". A repeated
            // key keeps its last text.
            sections[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    languages_ = languages;
    sections_ = sections;
    // The first load selects language 0; a reload keeps the index, clamped to the new list.
    setLanguageIndex(index_ < 0 ? 0 : index_);
    return true;
}

void GridLocalizer::setLanguageIndex(int index)
{
    // With three languages, 7 becomes 2 and -4 becomes 0.
    index_ = languages_.isEmpty() ? -1 : qBound(0, index, int(languages_.size()) - 1);
    if (active_)
        emit changed();
}

void GridLocalizer::setActive(bool on)
{
    active_ = on;
    emit changed();
}

QString GridLocalizer::text(const QString& key, const QString& fallback) const
{
    if (!active_ || index_ < 0)
        return fallback;
    // The section name must match the listed language exactly, including case.
    const auto sec = sections_.constFind(languages_[index_]);
    if (sec == sections_.constEnd())
        return fallback;
    return sec->value(key, fallback);
}

} // namespace host
