/*
 * Searches by a column, an operator and a word, by rewriting the query's own statement and opening
 * it again. prepare has to come first: it loads the statement and fills the field list. Pesquisar
 * then builds the condition with Predicado, and TitleClick sorts by the clicked column; both start
 * from the current Query.sql() and hand the new lines to reopenWith. The typed word travels as a
 * parameter, not as part of the statement text.
 */
#include "framework/PesquisaCondicao.h"
#include "framework/SqlMarkers.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Hourglass.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

TPesquisaCondicao::TPesquisaCondicao(const QStringList& operators, QWidget* parent)
    : TPesquisaBase(parent), operators_(operators)
{
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(140);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // Predicado knows three of these by name: Contendo, Iniciado and Finalizado. Other entries go
    // into the statement as they are, so they have to be SQL operators such as "=" or ">=".
    ComboBox2->addItems(operators_);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    PanelLayout->addWidget(ComboBox1);
    PanelLayout->addWidget(ComboBox2);
    PanelLayout->addWidget(Word_Search, 1);
    PanelLayout->addWidget(RadioMaiuscula);
    PanelLayout->addWidget(RadioMinuscula);
    PanelLayout->addWidget(RadioIdentico);

    // The name is copied out of the column, so the handler holds no reference into the grid while
    // the query is reopened.
    connect(DBGrid1, &ui::DataGrid::titleClick, this,
            [this](ui::Column& c) { run([this, name = c.fieldName] { TitleClick(name); }); });
}

// Returns the operator with the parameter's marker, and apart from it the value to bind. For ANA,
// Contendo binds "%ANA%", Iniciado "ANA%" and Finalizado "%ANA", each with LIKE; ">=" binds plain
// ANA.
TPesquisaCondicao::Condicao TPesquisaCondicao::Predicado(const QString& operador, const QString& valor)
{
    const QString p = QLatin1Char(':') + paramName();
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + p, QLatin1Char('%') + valor + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + p, valor + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + p, QLatin1Char('%') + valor};
    return {operador + QLatin1Char(' ') + p, valor};
}

void TPesquisaCondicao::prepare(const QStringList& wrappedSql, int DefaultField, int DefaultOperator,
                                pgStyle Style, const QStringList& hiddenColumns, const QStringList& notSearchable)
{
    hiddenColumns_ = hiddenColumns;
    Query.close();
    Query.setSql(wrappedSql);
    Query.open();
    // Has to run before the field list is filled, because the loop below leaves out fields that
    // are not visible.
    hideColumns();

    ComboBox1->clear();
    if (Style == pgWordSearch) {
        Panel1->show();
        Pesquisar1->setEnabled(true);
        for (int i = 0; i < Query.fieldCount(); ++i) {
            const db::Field& f = Query.field(i);
            if (f.visible && !notSearchable.contains(f.fieldName(), Qt::CaseInsensitive))
                ComboBox1->addItem(f.fieldName());
        }
        // DefaultField counts from 1 among the fields listed, not among those of the query. With
        // ID hidden and NOME and CIDADE listed, 2 selects CIDADE. A number out of range leaves the
        // first entry selected.
        if (DefaultField >= 1 && DefaultField <= ComboBox1->count())
            ComboBox1->setCurrentIndex(DefaultField - 1);
        // The operators are not reloaded by prepare, so a number out of range keeps the operator
        // chosen before.
        if (DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count())
            ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        Panel1->hide();
        // Without the panel there is neither a column nor a word to search with, so F3 is turned
        // off too.
        Pesquisar1->setEnabled(false);
    }
}

void TPesquisaCondicao::hideColumns()
{
    bool changed = false;
    for (int i = 0; i < Query.fieldCount(); ++i) {
        db::Field& f = Query.field(i);
        for (const QString& h : hiddenColumns_)
            if (f.visible && f.fieldName().compare(h, Qt::CaseInsensitive) == 0) {
                f.visible = false;
                changed = true;
            }
    }
    // The grid is told only when a field really changed, and once for all of them.
    if (changed)
        DBGrid1->columnsChanged();
}

// Either the new statement opens or the previous one is put back with its parameter values. In the
// second case the error is thrown on, so the caller does not go on as if the search had worked.
void TPesquisaCondicao::reopenWith(const QStringList& lines, const std::function<void()>& bind)
{
    const QStringList previous = Query.sql();
    QList<db::Param> values;
    // Copied while the old statement is still set, since setSql below replaces the statement they
    // belong to.
    for (int i = 0; i < Query.params().count(); ++i)
        values.append(Query.params()[i]);
    try {
        Query.close();
        Query.setSql(lines);
        // Binding needs the new statement's parameters and has to be done before open uses them.
        if (bind)
            bind();
        Query.open();
        hideColumns();
    } catch (...) {
        Query.close();
        Query.setSql(previous);
        // Values return by name, not by position, and a name that is not found is skipped.
        for (const db::Param& p : values)
            if (db::Param* now = Query.params().find(p.name()))
                *now = p;
        // A second failure is swallowed so that the first error is the one reported. The query
        // then stays closed, and valueOfColumn answers null.
        try {
            Query.open();
        } catch (...) {
        }
        throw;
    }
}

void TPesquisaCondicao::Pesquisar()
{
    ui::Hourglass wait;
    const QString column = sqlmarkers::quoted(ComboBox1->currentText());
    QString expr = column;
    QString value = Word_Search->text().trimmed();
    // Column and word are put in the same case, so "ana" also finds "Ana": with RadioMaiuscula,
    // Upper(column) is compared with ANA. With RadioIdentico both stay as they are and the
    // database's own comparison decides.
    if (RadioMaiuscula->isChecked()) {
        expr = QStringLiteral("Upper(") + column + QLatin1Char(')');
        value = value.toUpper();
    } else if (RadioMinuscula->isChecked()) {
        expr = QStringLiteral("Lower(") + column + QLatin1Char(')');
        value = value.toLower();
    }
    const Condicao c = Predicado(ComboBox2->currentText(), value);
    QStringList condition;
    // The variant's extra lines follow the WHERE line in the same block, so they apply together
    // with the user's condition.
    condition << QStringLiteral("WHERE ") + expr + QLatin1Char(' ') + c.text << extraConditions();
    const QStringList lines = sqlmarkers::withCondition(Query.sql(), condition);

    // The lambda may capture locals by reference because reopenWith calls it before returning.
    // afterSearch runs only when the new statement has opened, as a failure leaves through the
    // exception.
    reopenWith(lines, [&] { Query.paramByName(paramName()).setAsString(c.value); });
    afterSearch();
}

void TPesquisaCondicao::TitleClick(const QString& fieldName)
{
    ui::Hourglass wait;
    reopenWith(sqlmarkers::sortedBy(Query.sql(), fieldName, false));
}
