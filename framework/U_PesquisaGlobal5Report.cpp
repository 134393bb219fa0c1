/*
 * Runs a lookup described by parametrosPesquisa and returns the result column of one row or of
 * several marked rows. Open prepares the query, binds the fixed set of grid columns to its fields
 * and enters the modal loop, where FormShow queues the first search. Marks are edits of the SEL
 * field held in the query's cached updates; Open, Pesquisar and the mark handlers all depend on
 * that, and the updates are cancelled before each search and on leaving. The active/inactive check
 * boxes feed extraConditions, and RowPainter colours rows by the same field.
 */
#include "framework/U_PesquisaGlobal5Report.h"
#include "framework/SqlMarkers.h"
#include "framework/U_PesquisaGlobal5.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QueryModel.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

host::ModuleForm<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {

const QString kSel = QStringLiteral("SEL");

// Current row white on dark blue; other rows black, or red when inactive under the active filter.
class RowPainter : public QStyledItemDelegate {
public:
    explicit RowPainter(TF_PesquisaGlobal5Report* dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const ui::QueryModel::RowRef r = dialog_->DBGrid1->queryModel()->rowAt(index.row());
        db::Query& q = dialog_->Query;
        // recNo counts from 1 and dataRow from 0, so record 1 is data row 0.
        const bool current = q.active() && r.dataRow == q.recNo() - 1;
        QColor text = Qt::black;
        if (current) {
            text = Qt::white;
            option->backgroundBrush = QColor(0x0A, 0x24, 0x6A);
        } else if (dialog_->rowInactive(r.dataRow)) {
            text = Qt::red;
        }
        option->palette.setColor(QPalette::Text, text);
        // Selected cells are painted with the highlight roles, so these get the same colours.
        // Otherwise a selected row that is not the current one would show the style's own
        // selection colours.
        option->palette.setColor(QPalette::HighlightedText, text);
        option->palette.setColor(QPalette::Highlight, current ? QColor(0x0A, 0x24, 0x6A) : QColor(Qt::white));
    }

private:
    TF_PesquisaGlobal5Report* dialog_;
};

bool isOne(const QVariant& v)
{
    // The number 1 and the text "1" both count as one, whatever type the database delivers. A null
    // value does not.
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d == 1 : v.toString() == QLatin1String("1");
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TPesquisaCondicao(TF_PesquisaGlobal5::operadores(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    // Marks live only in the dialog: they are never written back.
    Query.cachedUpdates = true;

    B_Localiza = addToolButton(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                               ui::glyph(ui::Glyph::Search));
    B_Localiza->setObjectName(QStringLiteral("B_Localiza"));
    linkSearchButton(Word_Search, B_Localiza);
    connect(B_Localiza, &QAbstractButton::clicked, this, [this] { run([this] { Pesquisar(); }); });

    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* a = new QHBoxLayout(pnlAtivo);
    a->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    a->addWidget(chkAtivos);
    a->addWidget(chkInativos);
    PanelLayout->addWidget(pnlAtivo);
    // clicked reacts to the user only; the setChecked calls in FormShow do not emit it, so they
    // start no extra search.
    connect(chkAtivos, &QAbstractButton::clicked, this, [this] { run([this] { Pesquisar(); }); });
    connect(chkInativos, &QAbstractButton::clicked, this, [this] { run([this] { Pesquisar(); }); });

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* m = new QHBoxLayout(pnlMultiplasSelecao);
    m->setContentsMargins(0, 0, 0, 0);
    b_SelecionarTodos = new ui::ToolButton(QString(), ui::glyph(ui::Glyph::SelectAll),
                                           QStringLiteral("Selecionar Todos"), pnlMultiplasSelecao);
    b_SelecionarTodos->setObjectName(QStringLiteral("b_SelecionarTodos"));
    b_DesmarcarTodos = new ui::ToolButton(QString(), ui::glyph(ui::Glyph::UnselectAll),
                                          QStringLiteral("Desmarcar Todos"), pnlMultiplasSelecao);
    b_DesmarcarTodos->setObjectName(QStringLiteral("b_DesmarcarTodos"));
    b_InverterSelecao = new ui::ToolButton(QString(), ui::glyph(ui::Glyph::Invert),
                                           QStringLiteral("Inverter Seleção"), pnlMultiplasSelecao);
    b_InverterSelecao->setObjectName(QStringLiteral("b_InverterSelecao"));
    for (ui::ToolButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFixedWidth(30);
        m->addWidget(b);
    }
    m->addStretch(1);
    ClientLayout->insertWidget(ClientLayout->indexOf(DBGrid1), pnlMultiplasSelecao);
    connect(b_SelecionarTodos, &QAbstractButton::clicked, this, [this] { run([this] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QAbstractButton::clicked, this, [this] { run([this] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QAbstractButton::clicked, this, [this] { run([this] { b_InverterSelecaoClick(); }); });

    cxGrid1DBTableView1 = DBGrid1;
    // The column pointers kept here are used for the life of the dialog, so the grid's columns are
    // rebound in bindColumns and not recreated.
    grdColunSelecionado = &DBGrid1->addColumn(QString());
    grdColunSelecionado->name = QStringLiteral("grdColunSelecionado");
    grdColunSelecionado->editor = ui::Column::Editor::CheckBox;
    grdColunSelecionado->width = 24;
    // The mark column counts as the first prepared one, so the loop starts at 1 and index 1 is
    // named grdColuna2.
    for (int i = 1; i < PreparedColumns; ++i)
        DBGrid1->addColumn(QString()).name = QStringLiteral("grdColuna%1").arg(i + 1);
    grdAtivo = &DBGrid1->addColumn(QString());
    grdAtivo->name = QStringLiteral("grdAtivo");
    grdAtivo->visible = false;
    // The view does not take ownership of a delegate; the dialog passed to the constructor is its
    // parent and deletes it.
    DBGrid1->setItemDelegate(new RowPainter(this));
    DBGrid1->setRowSelect(true);

    // The double click of the base accepts; with multiple selection it marks the row first.
    disconnect(DBGrid1, &ui::DataGrid::dblClick, this, nullptr);
    connect(DBGrid1, &ui::DataGrid::dblClick, this, [this] {
        run([this] {
            if (parametrosPesquisa.utilizaMultiplasSelecao)
                markCurrent(1);
            B_OKClick();
        });
    });
    // A click on the mark flips it.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        run([this, index] {
            if (parametrosPesquisa.utilizaMultiplasSelecao && DBGrid1->queryModel()->column(index.column()) == grdColunSelecionado)
                markCurrent(isOne(Query.fieldByName(kSel).value()) ? 0 : 1);
        });
    });
}

ui::Column* TF_PesquisaGlobal5Report::gridColumn(int index) { return &DBGrid1->column(index); }

// Called for each painted row that is not the current one, so it reads the value by row number and
// leaves the query's cursor where it is. Any value other than one, null included, counts as
// inactive. isHidden is true only for a panel hidden explicitly, not for one whose window is not
// shown yet.
bool TF_PesquisaGlobal5Report::rowInactive(int dataRow) const
{
    if (campoAtivo_.isEmpty() || pnlAtivo->isHidden() || dataRow < 0)
        return false;
    auto& q = const_cast<db::Query&>(Query);
    db::Field* f = q.findField(campoAtivo_);
    return f && !isOne(q.valueAt(dataRow, f->index()));
}

void TF_PesquisaGlobal5Report::bindColumns()
{
    const bool multiple = parametrosPesquisa.utilizaMultiplasSelecao;
    grdColunSelecionado->fieldName = multiple ? kSel : QString();
    grdColunSelecionado->caption = QLatin1String("");
    grdColunSelecionado->visible = multiple;
    // Column 0 is the mark, so data fields start at 1. With fields SEL, CODIGO, NOME and ATIVO,
    // where ATIVO is the active field, CODIGO goes to column 1 and NOME to column 2. Fields beyond
    // the prepared columns are not shown.
    int next = 1;
    for (int i = 0; i < Query.fieldCount() && next < PreparedColumns; ++i) {
        const QString name = Query.field(i).fieldName();
        if (name.compare(kSel, Qt::CaseInsensitive) == 0 || name.compare(campoAtivo_, Qt::CaseInsensitive) == 0)
            continue;
        ui::Column* c = gridColumn(next++);
        c->fieldName = name;
        c->caption = QString();
        c->visible = true;
    }
    // Columns left over from a wider earlier statement are unbound and hidden, as the dialog is
    // used again.
    for (; next < PreparedColumns; ++next) {
        gridColumn(next)->fieldName.clear();
        gridColumn(next)->visible = false;
    }
    grdAtivo->fieldName = campoAtivo_;
    DBGrid1->columnsChanged();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Works on a copy, because the member is reset to defaults on every way out so that one call's
    // settings do not reach the next.
    const TParametrosPesquisa p = parametrosPesquisa;
    std::optional<QStringList> result;
    try {
        pnlMultiplasSelecao->setVisible(p.utilizaMultiplasSelecao);
        campoAtivo_ = p.nomeCampoAtivo;
        // Without a field name, a statement that mentions ATIVO in any letter case turns the
        // status filter on.
        if (campoAtivo_.isEmpty() && p.SQL.toUpper().contains(QLatin1String("ATIVO")))
            campoAtivo_ = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!campoAtivo_.isEmpty());
        Query.cancelUpdates();
        // The mark and status fields have their own controls, so they are kept out of the
        // searchable columns.
        QStringList notSearchable{kSel};
        if (!campoAtivo_.isEmpty())
            notSearchable << campoAtivo_;
        prepare(sqlmarkers::wrapped(p.SQL.split(QLatin1Char('\n')), QStringLiteral("SELECT T.*  FROM ("),
                                    QStringLiteral(") T ")),
                p.DefaultField, p.DefaultOperator, p.Style, {}, notSearchable);
        Tag = p.Style == pgWordSearch ? 1 : 0;
        B_Localiza->setVisible(p.Style == pgWordSearch);
        bindColumns();
        // Up to three searchable columns share the grid's width; more keep their own widths.
        DBGrid1->horizontalHeader()->setSectionResizeMode(ComboBox1->count() > 3 ? QHeaderView::Interactive
                                                                                : QHeaderView::Stretch);
        // Has to follow the call above, which sets the mode of all sections; the mark column then
        // keeps to the size of its content.
        DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        if (runModal()) {
            QStringList values;
            if (Query.active() && !Query.isEmpty()) {
                // A single row is returned even when it is not marked. With more rows and multiple
                // selection only marked ones count: of five rows with the second and fourth
                // marked, two values come back in row order. With no mark the list is empty, which
                // differs from the nullopt of a cancelled dialog.
                if (!p.utilizaMultiplasSelecao || Query.recordCount() == 1) {
                    // ResultField counts from 1 and field from 0, so 1 reads field 0.
                    values << Query.field(p.ResultField - 1).asString();
                } else {
                    const int current = Query.recNo();
                    for (Query.first(); !Query.eof(); Query.next())
                        if (isOne(Query.fieldByName(kSel).value()))
                            values << Query.field(p.ResultField - 1).asString();
                    Query.setRecNo(current);
                }
            }
            result = values;
        }
    } catch (...) {
        // The same clean-up as on the normal way out, done before the error goes on to the caller.
        Query.cancelUpdates();
        Query.close();
        parametrosPesquisa = TParametrosPesquisa();
        throw;
    }
    Query.cancelUpdates();
    Query.close();
    parametrosPesquisa = TParametrosPesquisa();
    return result;
}

void TF_PesquisaGlobal5Report::FormShow()
{
    // The first search therefore lists active rows only, when the status panel is shown.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    // The first search runs once the modal loop is up, so a single match can end it.
    QMetaObject::invokeMethod(this, [this] {
        run([this] {
            Pesquisar();
            // A single match has already accepted and closed the dialog, so there is nothing left
            // to focus.
            if (!isVisible())
                return;
            if (Tag == 1) {
                Word_Search->setFocus();
                Word_Search->selectAll();
            } else {
                DBGrid1->setFocus();
            }
        });
    }, Qt::QueuedConnection);
}

QStringList TF_PesquisaGlobal5Report::extraConditions()
{
    if (pnlAtivo->isHidden())
        return {};
    // The text starts with AND because it is added to conditions that already exist; for the field
    // ATIVO it is " AND ATIVO = 1 ".
    if (chkAtivos->isChecked() && !chkInativos->isChecked())
        return {QStringLiteral(" AND ") + campoAtivo_ + QStringLiteral(" = 1 ")};
    if (chkInativos->isChecked() && !chkAtivos->isChecked())
        return {QStringLiteral(" AND ") + campoAtivo_ + QStringLiteral(" = 0 ")};
    // Both boxes ticked means no restriction. Neither ticked does not get this far from a search,
    // since Pesquisar refuses it first.
    return {};
}

void TF_PesquisaGlobal5Report::Pesquisar()
{
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::MsgKind::Information);
        // Abort ends the action before the query is touched, so the rows and marks on screen stay
        // as they were.
        throw db::Abort();
    }
    // Pending marks belong to the rows about to be replaced, so a new search starts with none.
    Query.cancelUpdates();
    TPesquisaCondicao::Pesquisar();
}

void TF_PesquisaGlobal5Report::afterSearch() { acceptSingleMatch(this); }

void TF_PesquisaGlobal5Report::markCurrent(int value)
{
    if (!Query.active() || Query.isEmpty())
        return;
    // The edit and post pair leaves the mark in the cached updates, from where Open reads it when
    // the dialog is accepted.
    Query.edit();
    Query.fieldByName(kSel).setValue(value);
    Query.post();
}

void TF_PesquisaGlobal5Report::markRows(const std::function<int(int current)>& newValue)
{
    if (!Query.active() || Query.isEmpty())
        return;
    // The loop moves the cursor through all rows, so the user's position is kept here and restored
    // while the controls are still disabled. The grid does not follow the walk.
    const int current = Query.recNo();
    Query.disableControls();
    try {
        for (Query.first(); !Query.eof(); Query.next()) {
            // The callback receives exactly 0 or 1, whatever the field held, so a null mark counts
            // as 0.
            const int now = isOne(Query.fieldByName(kSel).value()) ? 1 : 0;
            Query.edit();
            Query.fieldByName(kSel).setValue(newValue(now));
            Query.post();
        }
        Query.setRecNo(current);
    } catch (...) {
        // Without this an error part way through would leave the grid cut off from the query.
        Query.enableControls();
        throw;
    }
    Query.enableControls();
    // Tells the attached controls once, after the whole pass, that the marks have changed.
    Query.notifyDataChange();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() { markRows([](int) { return 1; }); }
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() { markRows([](int) { return 0; }); }
// Works because markRows passes only 0 or 1: 0 becomes 1 and 1 becomes 0.
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() { markRows([](int now) { return 1 - now; }); }
