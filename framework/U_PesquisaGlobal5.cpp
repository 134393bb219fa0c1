/*
 * Searches a wrapped statement by column and operator, and closes by itself when a search leaves a
 * single row. Open stores the style in Tag for FormShow to pick the focus, while afterSearch hands
 * over to acceptSingleMatch. The two free functions take their widgets or dialog as arguments, so
 * other lookup dialogs can use them too.
 */
#include "framework/U_PesquisaGlobal5.h"
#include "framework/SqlMarkers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QLineEdit>

host::ModuleForm<TF_PesquisaGlobal5> F_PesquisaGlobal5;

QStringList TF_PesquisaGlobal5::operadores()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

void linkSearchButton(QLineEdit* wordSearch, QWidget* button)
{
    // textChanged reports only later changes, so the text already present has to be applied here
    // first.
    button->setEnabled(!wordSearch->text().isEmpty());
    // The button is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(wordSearch, &QLineEdit::textChanged, button,
                     [button](const QString& t) { button->setEnabled(!t.isEmpty()); });
}

bool acceptSingleMatch(TPesquisaBase* dialog)
{
    db::Query& q = dialog->Query;
    // One row is accepted as if OK had been pressed and gives true. Several rows put the cursor on
    // the first, none leaves it alone, and both give false with the dialog still open.
    const int n = q.recordCount();
    if (n == 1) {
        dialog->B_OKClick();
        return true;
    }
    if (n > 1)
        q.first();
    return false;
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TPesquisaCondicao(operadores(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    B_Localiza = addToolButton(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                               ui::glyph(ui::Glyph::Search));
    B_Localiza->setObjectName(QStringLiteral("B_Localiza"));
    linkSearchButton(Word_Search, B_Localiza);
    connect(B_Localiza, &QAbstractButton::clicked, this, [this] { run([this] { Pesquisar(); }); });
}

void TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                              pgStyle Style, const QString& OrderField, QVariant& Result)
{
    Result = QVariant();
    prepare(sqlmarkers::wrapped(SQL.split(QLatin1Char('\n')), QStringLiteral("SELECT * FROM ("),
                                QStringLiteral(")"), OrderField),
            DefaultField, DefaultOperator, Style, {QStringLiteral("ROWID")});
    // Must be set before runModal, because FormShow reads it to choose between the search field
    // and the grid.
    Tag = Style == pgWordSearch ? 1 : 0;
    B_Localiza->setVisible(Style == pgWordSearch);
    if (runModal())
        Result = valueOfColumn(ResultField);
    Query.close();
}

void TF_PesquisaGlobal5::FormShow()
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::afterSearch() { acceptSingleMatch(this); }
