/*
 * Answers small questions with one short query each and switches whole panels of controls between
 * editable and locked. Most lookups build their SQL, bind the key and let firstValue open the
 * query and pick the single result. The panel switch walks the widget tree and asks kindOf how to
 * treat each widget; kindOf consults a shared table that other layers can extend through
 * registerControlKind. The edited-record test works on a query the caller already has open and
 * sends nothing to the database itself.
 */
#include "host/session/U_Funcoes.h"
#include "host/data/OrderAccess.h"
#include "platform/db/DayNumber.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/TableView.h"
#include <QHash>
#include <QLineEdit>
#include <QWidget>
#include <cmath>
#include <stdexcept>

QString FormularioAtivo;

namespace {

// One statement on "Data_Base" through a query that lives for this call only.
struct ShortQuery : db::Query {
    explicit ShortQuery(const QStringList& lines) : db::Query(QStringLiteral("Data_Base")) { setSql(lines); }
};

// Opens the query and returns the first column of its first row, or an invalid QVariant when there
// is no row.
QVariant firstValue(db::Query& q)
{
    q.open();
    if (q.isEmpty() || q.fieldCount() == 0)
        return {};
    return q.field(0).value();
}

// The table is built on first use, so a registration made during static initialisation of another
// source still lands in it.
QHash<QByteArray, host::ControlKind>& controlKinds()
{
    static QHash<QByteArray, host::ControlKind> kinds{
        {"QLineEdit", host::ControlKind::ReadOnly},
        {"QTextEdit", host::ControlKind::Enable},
        {"QPlainTextEdit", host::ControlKind::Enable},
        {"QAbstractSpinBox", host::ControlKind::Enable},   // numeric and date edits
        {"QAbstractButton", host::ControlKind::Enable},    // push, tool, radio and check buttons
        {"QComboBox", host::ControlKind::Enable},          // lookup combos
        // The widget kit's own: a grid of the suite stops taking clicks and keys as a whole (a plain data
        // grid, not listed, stays as it is); radio groups, date edits and lookup combos switch like the rest.
        {ui::Grid::staticMetaObject.className(), host::ControlKind::Enable},
        {ui::TableView::staticMetaObject.className(), host::ControlKind::Enable},
        {ui::RadioGroup::staticMetaObject.className(), host::ControlKind::Enable},
        {ui::DateEdit::staticMetaObject.className(), host::ControlKind::Enable},
        {ui::DBLookupComboBox::staticMetaObject.className(), host::ControlKind::Enable},
    };
    return kinds;
}

// The forcing property is tried first, then the class chain from the most derived class up,
// stopping at the first listed name. A QPushButton is not listed itself, so the walk ends at
// QAbstractButton and gives Enable; a QLabel reaches the top unmatched and is ignored.
host::ControlKind kindOf(QWidget* w)
{
    const QString forced = w->property("habilitaControles").toString().toLower();
    if (forced == QLatin1String("readonly"))
        return host::ControlKind::ReadOnly;
    if (forced == QLatin1String("enable"))
        return host::ControlKind::Enable;
    if (forced == QLatin1String("ignore"))
        return host::ControlKind::Ignore;
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
        const auto it = controlKinds().constFind(QByteArray(m->className()));
        if (it == controlKinds().constEnd())
            continue;
        // A masked single-line edit is an edit of another kind: it is enabled or disabled.
        if (*it == host::ControlKind::ReadOnly && qobject_cast<QLineEdit*>(w) &&
            !static_cast<QLineEdit*>(w)->inputMask().isEmpty())
            return host::ControlKind::Enable;
        return *it;
    }
    return host::ControlKind::Ignore;
}

} // namespace

namespace host {
// An existing entry for the same class name is replaced, so the built-in kinds can be changed too.
void registerControlKind(const char* className, ControlKind kind) { controlKinds().insert(className, kind); }
} // namespace host

bool VerificaPermissao(const QString& acao, const QString& formulario)
{
    return host::hasPermission(acao, formulario);
}

QString GetNomeEmpresa(double codigoEmpresa)
{
    // Zero and negative codes mean all companies and need no query; a code without a row gives an
    // empty name further down.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    ShortQuery q({QStringLiteral("select RAZAO_SOCIAL NOME from ORVIK_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QImage GetLogotipoEmpresa()
{
    try {
        ShortQuery q({QStringLiteral("SELECT LOGOTIPO FROM ORVIK_FIS.EMPRESA"),
                      QStringLiteral(" WHERE CODIGO_EMPRESA = ORVIK.PKG_ORVIK.GET_EMPRESA")});
        const QVariant v = firstValue(q);
        if (v.isNull())
            return {};
        QImage img;
        // Bytes that are not a readable picture leave the image null, the same result as having no
        // logo.
        img.loadFromData(v.toByteArray());
        return img;
    } catch (...) {
        return {};   // reports print without a logo
    }
}

QVariant GetValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                       const QString& condicao, const QVariant& valorChave)
{
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") +
                    campoChave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from widening the key match: "k = :1 AND (a
    // OR b)" instead of "k = :1 AND a OR b".
    if (!condicao.isEmpty())
        sql << QStringLiteral("AND (") + condicao + QStringLiteral(")");
    ShortQuery q(sql);
    host::bindAsText(q.paramByName(QStringLiteral("1")), valorChave);
    return firstValue(q);
}

QVariant GetConfiguracao(const QString& campo)
{
    ShortQuery q({QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ORVIK.CONFIG_ORVIK")});
    return firstValue(q);
}

int GetEmpresa()
{
    ShortQuery q({QStringLiteral("select ORVIK.PKG_ORVIK.Get_Empresa EMPRESA from dual")});
    // A missing value converts to 0.
    return firstValue(q).toInt();
}

// Each successful call uses up a sequence number, even if the caller then discards it. The name is
// joined into the text because an identifier cannot be a bind variable, so it must come from
// program text.
double GetSequencia(const QString& sequencia)
{
    const QString nome = sequencia.trimmed();
    try {
        ShortQuery q({QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (...) {
        throw std::runtime_error((QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!")).toStdString());
    }
}

QDateTime GetDataServidor()
{
    ShortQuery q({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    const QVariant v = firstValue(q);
    // An expression column has no declared type: the engine hands back the day number itself.
    if (v.typeId() == QMetaType::Double)
        return db::fromDayNumber(v.toDouble());
    return v.toDateTime();
}

// Handles direct children and recurses into each one before switching it, so controls inside an
// ignored container are still reached. No earlier state is remembered: passing true enables every
// control of an Enable kind, including one that had been disabled on its own.
void HabilitaControles(QWidget* container, bool habilita)
{
    if (!container)
        return;
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // A screen this one opens (an editor it owns) is not one of its controls.
        if (w->isWindow())
            continue;
        if (!w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(w, habilita);
        switch (kindOf(w)) {
        // A ReadOnly kind that is not a QLineEdit is switched through its "readOnly" property
        // instead.
        case host::ControlKind::ReadOnly:
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(!habilita);
            else
                w->setProperty("readOnly", !habilita);
            break;
        case host::ControlKind::Enable:
            w->setEnabled(habilita);
            break;
        case host::ControlKind::Ignore:
            break;
        }
    }
}

// Large fields report their own change flag in any state. The others count only in Edit, where old
// and new values are compared as text, and in Insert, where a single non-null field is enough,
// even if a default filled it. In any other state only a large field can make the result true.
bool RegistroAlterado(db::Query* query)
{
    if (!query || !query->active() || query->isEmpty())
        return false;
    const db::DataSetState state = query->state();
    for (db::Field* f : query->fields()) {
        if (f->isLarge()) {
            if (f->blobModified())
                return true;
        } else if (state == db::DataSetState::Edit) {
            // Null and empty text are equal.
            if (f->value().toString() != f->oldValue().toString())
                return true;
        } else if (state == db::DataSetState::Insert) {
            if (!f->isNull())
                return true;
        }
    }
    return false;
}

// An unknown entity and a null flag both give 0, the same answer as a stored 0.
int EntidadeAtiva(double idEntidade)
{
    ShortQuery q({QStringLiteral(" select ativa "), QStringLiteral("   from orvik_ven.entidade "),
                  QStringLiteral("  where id_entidade = :id_entidade ")});
    q.paramByName(QStringLiteral("id_entidade")).setAsFloat(idEntidade);
    const QVariant v = firstValue(q);
    return v.isNull() ? 0 : v.toInt();
}
