/*
 * Holds the table of subcommands and turns a command's arguments into checked options. The source
 * file of a command calls registerCommand from a namespace-scope initialiser, and commands() then
 * gives read access to the same table. A command's function builds an Options from its arguments,
 * which fails with UsageError at the first bad one, and then reads values through the typed
 * getters, which throw the same error for text they cannot accept.
 */
#include "apps/followup-cli/Command.h"

namespace cli {

namespace {
// The map is a local static, built on the first call, so a registration made during another source
// file's static initialisation finds it ready whatever order the files start in.
std::map<QString, Command>& registry()
{
    static std::map<QString, Command> r;
    return r;
}
} // namespace

bool registerCommand(const Command& command)
{
    // A second registration under the same name replaces the first.
    registry()[QString::fromLatin1(command.name)] = command;
    return true;
}

const std::map<QString, Command>& commands() { return registry(); }

Options::Options(const QStringList& args, const QStringList& known)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--")) || !known.contains(a.mid(2)))
            throw UsageError(QStringLiteral("opção desconhecida: %1").arg(a));
        const QString name = a.mid(2);
        if (values_.count(name))
            throw UsageError(QStringLiteral("opção repetida: %1").arg(a));
        // A value may not begin with "--", though "-5" is accepted.
        if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("falta o valor de %1").arg(a));
        values_[name] = args[++i];
    }
}

QString Options::text(const QString& name, const QString& fallback) const
{
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

QString Options::required(const QString& name) const
{
    const QString v = text(name);
    if (v.trimmed().isEmpty())
        throw UsageError(QStringLiteral("informe --%1").arg(name));
    return v;
}

long long Options::integer(const QString& name, long long fallback, long long min, long long max) const
{
    // The fallback is returned without the range check, so a caller may pass one outside min..max
    // to recognise a missing option.
    if (!has(name))
        return fallback;
    bool ok = false;
    const long long v = text(name).toLongLong(&ok);
    if (!ok || v < min || v > max)
        throw UsageError(QStringLiteral("--%1 deve ser um número inteiro de %2 a %3: %4")
                             .arg(name)
                             .arg(min)
                             .arg(max)
                             .arg(text(name)));
    return v;
}

quint64 Options::unsignedInteger(const QString& name, quint64 fallback) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const quint64 v = text(name).toULongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("--%1 deve ser um número inteiro não negativo: %2").arg(name, text(name)));
    return v;
}

} // namespace cli
