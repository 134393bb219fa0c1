/*
 * Looks up one deployment value by its enum: an environment variable first, then the matching key
 * of an INI file beside the executable.
 */
#include "host/session/Settings.h"
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace host {

namespace {
struct Names {
    const char* env;
    const char* key;
};
Names names(Setting s)
{
    switch (s) {
    case Setting::RolePassword: return {"FOLLOWUP_ROLE_PASSWORD", "Database/RolePassword"};
    case Setting::DevServer: return {"FOLLOWUP_DEV_SERVER", "Database/DevServer"};
    case Setting::DevUser: return {"FOLLOWUP_DEV_USER", "Database/DevUser"};
    case Setting::DevPassword: return {"FOLLOWUP_DEV_PASSWORD", "Database/DevPassword"};
    }
    return {"", ""};
}
} // namespace

QString settingsFilePath()
{
    // The folder comes from the application object, so a QCoreApplication must already exist.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("followup.ini"));
}

QString deploymentSetting(Setting which)
{
    const Names n = names(which);
    // A variable that is set but empty still wins: the file is not consulted and the result is
    // empty text.
    if (qEnvironmentVariableIsSet(n.env))
        return qEnvironmentVariable(n.env);
    const QString path = settingsFilePath();
    if (!QFile::exists(path))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(QLatin1String(n.key)).toString();
}

} // namespace host
