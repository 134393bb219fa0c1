/*
 * Keeps the active language and announces its changes to the forms linked to it. Dispatchers
 * register themselves in a global on construction and put the previous one back on destruction.
 * Qt's own texts are switched before the signal goes out.
 */
#include "platform/lang/LangDispatcher.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace lang {

namespace {
LangDispatcher* g_current = nullptr;

// Qt's own texts (file dialogs, message box buttons, an edit's context menu) in the session's language:
// Debian's qt6-translations-l10n. Without its files they stay in English.
void loadQtTexts(int language)
{
    static std::unique_ptr<QTranslator> installed;
    if (!QCoreApplication::instance())
        return;
    // The old translator leaves the application before it is freed. Language 3 stops after this
    // step, which leaves Qt's built-in English.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const char* names[] = {"qtbase_pt_BR", "qtbase_es"};
    if (language < 1 || language > 2)
        return;
    auto t = std::make_unique<QTranslator>();
    if (t->load(QString::fromLatin1(names[language - 1]), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(t.get()))
        installed = std::move(t);
}
} // namespace

LangDispatcher::LangDispatcher(QObject* parent)
    : QObject(parent), names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}
{
    previous_ = g_current;
    g_current = this;
}

LangDispatcher::~LangDispatcher()
{
    if (g_current == this)
        g_current = previous_;
}

LangDispatcher* LangDispatcher::current() { return g_current; }

bool LangDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > languageCount())
        return false;
    // Runs even when the number is unchanged: active_ starts at 1, so setting 1 at startup still
    // loads Qt's Portuguese texts.
    loadQtTexts(language);
    if (language != active_) {
        active_ = language;
        emit languageChanged(language);
    }
    return true;
}

} // namespace lang
