// ORVIK.PKG_ERRO.MENSAGEM_ERRO(raw): the text the error screen shows for a raw engine message.
//   - an application error "ORA-20nnn: text" (raised by the server-side objects) gives its text;
//   - the engine's constraint failures (unique, foreign key, not null, check), the access layer's
//     "Update failed" and a busy database give the texts of ORVIK.MENSAGEM_ERRO, whose %1 takes the
//     table and columns involved (written OWNER.TABLE, as the ERP names them);
//   - anything else comes back unchanged, as does a kind whose text was removed from the table.
#include "erpdb/ServerObjectsInternal.h"
#include "erpdb/ServerObjectsSql.h"
#include <QRegularExpression>
#include <QStringList>

namespace erpdb::detail {

namespace {

// "ORVIK_MAT__ORDEM_COMPRA" -> "ORVIK_MAT.ORDEM_COMPRA".
QString erpTableName(const QString& table)
{
    const int sep = table.indexOf(QLatin1String("__"));
    return sep > 0 ? table.left(sep) + QLatin1Char('.') + table.mid(sep + 2) : table;
}

// "T.A, T.B" -> "OWNER.T: A, B"; columns of different tables keep their own prefixes.
QString describeColumns(const QString& list)
{
    QString table;
    QStringList columns;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString col = item.trimmed();
        const int dot = col.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return list.trimmed();
        const QString t = erpTableName(col.left(dot));
        if (!table.isEmpty() && t != table)
            return list.trimmed();
        table = t;
        columns << col.mid(dot + 1);
    }
    return table.isEmpty() ? list.trimmed() : table + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
}

QString firstLineAfter(const QString& text, int from)
{
    const int end = text.indexOf(QLatin1Char('\n'), from);
    return (end < 0 ? text.mid(from) : text.mid(from, end - from)).trimmed();
}

struct Kind {
    QString code;
    QString detail;
};

bool classify(const QString& raw, Kind& kind)
{
    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: ([^\\n]+)"));
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: ([\\w.]+)"));
    static const QRegularExpression check(QStringLiteral("CHECK constraint failed: ([^\\n]+)"));
    QRegularExpressionMatch m;
    if ((m = unique.match(raw)).hasMatch()) {
        kind = {QStringLiteral("UNIQUE"), describeColumns(m.captured(1))};
    } else if ((m = notNull.match(raw)).hasMatch()) {
        const QString col = m.captured(1);
        const int dot = col.lastIndexOf(QLatin1Char('.'));
        kind = {QStringLiteral("NOT NULL"),
                dot < 0 ? col : col.mid(dot + 1) + QStringLiteral(" (") + erpTableName(col.left(dot)) + QLatin1Char(')')};
    } else if (raw.contains(QLatin1String("FOREIGN KEY constraint failed"))) {
        kind = {QStringLiteral("FOREIGN KEY"), {}};
    } else if ((m = check.match(raw)).hasMatch()) {
        kind = {QStringLiteral("CHECK"), m.captured(1).trimmed()};
    } else if (raw.contains(QLatin1String("Update failed"), Qt::CaseInsensitive)) {
        kind = {QStringLiteral("UPDATE FAILED"), {}};
    } else if (raw.contains(QLatin1String("database is locked")) || raw.contains(QLatin1String("database is busy"))) {
        kind = {QStringLiteral("LOCKED"), {}};
    } else {
        return false;
    }
    return true;
}

QVariant mensagemErro(sqlite3* db, sqlite3_value** a)
{
    if (argIsNull(a[0]))
        return {};
    const QString raw = argText(a[0]);

    static const QRegularExpression application(QStringLiteral("ORA-20\\d\\d\\d: ?"));
    const QRegularExpressionMatch app = application.match(raw);
    if (app.hasMatch()) {
        const QString text = firstLineAfter(raw, app.capturedEnd());
        return text.isEmpty() ? raw : text;
    }

    Kind kind;
    if (!classify(raw, kind) || !tableExists(db, "ORVIK__MENSAGEM_ERRO"))
        return raw;
    Stmt s(db, "SELECT MENSAGEM FROM ORVIK__MENSAGEM_ERRO WHERE CODIGO = ?1");
    s.bind(1, kind.code);
    if (!s.step())
        return raw;
    QString text = s.toText(0);
    return text.replace(QLatin1String("%1"), kind.detail);
}

} // namespace

std::vector<ObjectDef> errorObjects()
{
    return {{"ORVIK.PKG_ERRO.MENSAGEM_ERRO", 1, mensagemErro}};
}

} // namespace erpdb::detail
