#pragma once
// Lookups that build the search condition themselves: the caller's statement is wrapped between marker
// lines, the chosen column, operator and letter case give one WHERE line after the WHERE marker, and the
// typed value is always a bound parameter.
#include "framework/PesquisaBase.h"
#include <QStringList>
#include <functional>

class QComboBox;
class QRadioButton;

class TPesquisaCondicao : public TPesquisaBase {
    Q_OBJECT
public:
    TPesquisaCondicao(const QStringList& operators, QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;   // column searched
    QComboBox* ComboBox2 = nullptr;   // operator
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;

    // The operator list of this variant, in its order.
    const QStringList& operators() const { return operators_; }

    // The condition after the column expression, and the value to bind, for an operator and a value.
    struct Condicao {
        QString text;
        QString value;
    };
    static Condicao Predicado(const QString& operador, const QString& valor);
    static QString paramName() { return QStringLiteral("PESQUISA_VALOR"); }

    void Pesquisar() override;
    // Sorts ascending by the clicked column; only what follows the ORDER BY marker changes.
    void TitleClick(const QString& fieldName);

protected:
    // Open steps shared by the variants: wrap, open (all rows), then set up the search controls. Hidden
    // columns leave the grid and the column list; columns not searchable leave only the list.
    void prepare(const QStringList& wrappedSql, int DefaultField, int DefaultOperator, pgStyle Style,
                 const QStringList& hiddenColumns, const QStringList& notSearchable = {});
    // Lines added after the WHERE line (the active-flag filter).
    virtual QStringList extraConditions() { return {}; }
    // After a search that reopened the query.
    virtual void afterSearch() {}
    // Sets Query's text, binds and reopens; on failure the previous text, values and rows come back and the
    // error goes on.
    void reopenWith(const QStringList& lines, const std::function<void()>& bind = {});

    // Hides columns the user never sees (the row id) in the grid and the column list.
    void hideColumns();

    QStringList operators_;
    QStringList hiddenColumns_;
};
