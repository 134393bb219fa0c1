/*
 * Lets the user search the result of a given statement by column and operator. Open wraps the
 * statement in an outer select, has the inherited prepare set up the query and its defaults, runs
 * the dialog modally and reads the result column before it closes the query.
 */
#include "framework/U_PesquisaGlobal2.h"
#include "framework/SqlMarkers.h"
#include "platform/ui/ToolButton.h"

#include <QHBoxLayout>
#include <QLineEdit>

host::ModuleForm<TF_PesquisaGlobal2> F_PesquisaGlobal2;

QStringList TF_PesquisaGlobal2::operadores()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TPesquisaCondicao(operadores(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    B_Pesquisa = new ui::ToolButton(QStringLiteral("&Pesquisar"), ui::glyph(ui::Glyph::Search), QString(), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    PanelLayout->addWidget(B_Pesquisa);
    connect(B_Pesquisa, &QAbstractButton::clicked, this, [this] { run([this] { Pesquisar(); }); });
}

void TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                              pgStyle Style, QVariant& Result)
{
    Result = QVariant();
    // The statement's own WHERE and GROUP BY stay inside the parentheses, so text added after them
    // applies to its result columns.
    prepare(sqlmarkers::wrapped(SQL.split(QLatin1Char('\n')), QStringLiteral("SELECT * FROM ("),
                                QStringLiteral(")")),
            DefaultField, DefaultOperator, Style, {});
    B_Pesquisa->setVisible(Style == pgWordSearch);
    if (runModal())
        Result = valueOfColumn(ResultField);
    Query.close();
}

void TF_PesquisaGlobal2::FormShow()
{
    // isVisibleTo tells whether the field would show along with the dialog, so the test also holds
    // while the dialog itself is not yet on screen.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}
