/*
 * Works out the mail settings each time they are asked for, unless setOptions() has stored a set
 * for the process, which then replaces the environment and the settings file altogether. One mutex
 * guards the stored set. keyFilePath() builds on options(), so it follows a stored set too.
 */
#include "platform/mail/Options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace mail {

namespace {

QMutex& lock()
{
    static QMutex m;
    return m;
}

std::optional<Options>& overridden()
{
    static std::optional<Options> o;
    return o;
}

QString setting(const char* env, const char* key)
{
    // A variable that is set but empty still wins over the settings file, so it can blank a value
    // given there.
    if (qEnvironmentVariableIsSet(env))
        return qEnvironmentVariable(env);
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())
        return {};
    const QString file = QDir(dir).filePath(QStringLiteral("followup.ini"));
    if (!QFile::exists(file))
        return {};
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(QStringLiteral("Mail/") + QLatin1String(key)).toString();
}

// Only a whole positive number counts: " 30 " gives 30, while "30s", "0" and an empty text give
// the fallback.
int seconds(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

Options options()
{
    {
        // The returned copy is made while the lock is held; the block ends before the slower
        // environment and file reads.
        QMutexLocker guard(&lock());
        if (overridden())
            return *overridden();
    }
    Options o;
    o.caFile = setting("FOLLOWUP_MAIL_CA_FILE", "CaFile");
    // Only an explicit "0"/"false"/"no" turns verification off; anything else keeps it on.
    const QString verify = setting("FOLLOWUP_MAIL_VERIFY_CERTIFICATE", "VerifyCertificate").trimmed().toLower();
    o.verifyCertificate = !(verify == QLatin1String("0") || verify == QLatin1String("false") || verify == QLatin1String("no"));
    o.connectTimeoutSeconds = seconds(setting("FOLLOWUP_MAIL_CONNECT_TIMEOUT", "ConnectTimeout"), o.connectTimeoutSeconds);
    o.timeoutSeconds = seconds(setting("FOLLOWUP_MAIL_TIMEOUT", "Timeout"), o.timeoutSeconds);
    o.keyFile = setting("FOLLOWUP_MAIL_KEY_FILE", "KeyFile");
    return o;
}

void setOptions(const Options& o)
{
    QMutexLocker guard(&lock());
    overridden() = o;
}

QString keyFilePath()
{
    const QString set = options().keyFile;
    if (!set.isEmpty())
        return set;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/followup/mail.key");
}

} // namespace mail
