/*
 * Runs a statement supplied in Query as a modal lookup and hands back one column of the chosen
 * row. Open clears the previous result, runs Pesquisar once and enters the modal loop; on
 * acceptance it copies the row into Results before closing the query, and GetResults reads from
 * that copy. Pesquisar and TitleClick work on the same Query, so the search value set by one has
 * to survive the change of statement made by the other.
 */
#include "framework/U_PesquisaGlobal.h"
#include "framework/SqlMarkers.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

host::ModuleForm<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TPesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    Word_Search->setText(QStringLiteral("%"));
    B_Pesquisa = new ui::ToolButton(QStringLiteral("&Pesquisar"), ui::glyph(ui::Glyph::Search), QString(), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    PanelLayout->addWidget(Label1);
    PanelLayout->addWidget(RadioButton1);
    PanelLayout->addWidget(RadioButton2);
    PanelLayout->addWidget(RadioButton3);
    PanelLayout->addWidget(Word_Search, 1);
    PanelLayout->addWidget(B_Pesquisa);
    connect(B_Pesquisa, &QAbstractButton::clicked, this, [this] { run([this] { Pesquisar(); }); });

    // This dialog calls the search panel's Enter item Pesquisar2.
    Pesquisar2 = Localizar1;
    Pesquisar2->setObjectName(QStringLiteral("Pesquisar2"));
    Pesquisar2->setText(QStringLiteral("Pesquisar"));

    connect(DBGrid1, &ui::DataGrid::titleClick, this,
            [this](ui::Column& c) { run([this, name = c.fieldName] { TitleClick(name); }); });
}

void TF_PesquisaGlobal::Open(QVariant& Result)
{
    Result = QVariant();
    Results.clear();
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    // The statement is opened before the dialog shows, so its errors reach the caller.
    Pesquisar();
    // The row is copied while the query is still open. After a cancel or with no rows, Results
    // stays empty, so GetResults returns null for whatever index it is given.
    if (runModal()) {
        if (Query.active() && !Query.isEmpty())
            for (int i = 0; i < Query.fieldCount(); ++i)
                Results.append(Query.field(i).value());
        Result = GetResults(ResultField);
    }
    Query.close();
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // With three columns read, 1 to 3 are valid and map to list positions 0 to 2; 0 or 4 gives a
    // null value.
    return index >= 1 && index <= Results.size() ? Results[index - 1] : QVariant();
}

void TF_PesquisaGlobal::FormShow()
{
    if (WordSearch)
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal::Pesquisar()
{
    ui::Hourglass wait;
    const QString words = Word_Search->text().trimmed().toUpper();
    // Typing "ana" gives %ANA%, ANA% or %ANA according to the mode. An empty word leaves only
    // percent signs, which LIKE matches with any text that is not null.
    QString pattern = words;
    if (RadioButton1->isChecked())
        pattern = QLatin1Char('%') + words + QLatin1Char('%');
    else if (RadioButton2->isChecked())
        pattern = words + QLatin1Char('%');
    else
        pattern = QLatin1Char('%') + words;
    Query.close();
    // A statement without this parameter is simply opened as it is.
    if (db::Param* p = Query.params().find(QStringLiteral("wordsearch")))
        p->setAsString(pattern);
    Query.open();
}

void TF_PesquisaGlobal::TitleClick(const QString& fieldName)
{
    ui::Hourglass wait;
    const QStringList old = Query.sql();
    // The parameters are copied before the statement changes and put back by name, so the
    // reordered statement searches for the same word.
    QList<db::Param> values;
    for (int i = 0; i < Query.params().count(); ++i)
        values.append(Query.params()[i]);
    auto restoreValues = [&] {
        for (const db::Param& p : values)
            if (db::Param* now = Query.params().find(p.name()))
                *now = p;
    };
    // An Abort passes through untouched. After any other failure the old statement and its values
    // are reopened, and Abort then ends the action, the user having already seen the message.
    try {
        Query.close();
        Query.setSql(sqlmarkers::toggledOrder(old.join(QLatin1Char('\n')), fieldName));
        restoreValues();
        Query.open();
    } catch (const db::Abort&) {
        throw;
    } catch (...) {
        ui::MessageDlg(QStringLiteral("Erro no filtro!"), ui::MsgKind::Error);
        Query.close();
        Query.setSql(old);
        restoreValues();
        Query.open();
        throw db::Abort();
    }
}
