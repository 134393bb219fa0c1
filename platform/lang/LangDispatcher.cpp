#include "platform/lang/LangDispatcher.h"

namespace lang {

namespace {
LangDispatcher* g_current = nullptr;
}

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
    if (language != active_) {
        active_ = language;
        emit languageChanged(language);
    }
    return true;
}

} // namespace lang
