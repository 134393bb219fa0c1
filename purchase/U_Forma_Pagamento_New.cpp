/*
 * Lists the payment forms in a grid and hands adding, changing and deleting to one editor that
 * works on the same query. Changes are cached and written through the update object's three
 * statements. Dataset events supply the defaults of a new record and keep the grid's two
 * descriptive texts in step with the codes.
 */
#include "purchase/U_Forma_Pagamento_New.h"
#include "purchase/U_Forma_Pagamento_Detalhe.h"

#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ToolButton.h"

#include <QVBoxLayout>

TF_Forma_Pagamento* F_Forma_Pagamento = nullptr;

TF_Forma_Pagamento::TF_Forma_Pagamento(QWidget* parent) : TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("F_Forma_Pagamento"));
    setWindowTitle(QStringLiteral("Forma de Pagamento"));
    F_Forma_Pagamento = this;

    Q_Forma_Pagamento.name = QStringLiteral("Q_Forma_Pagamento");
    // The two decoded columns exist only for the grid. They appear in none of the write
    // statements, so they can be assigned in the dataset without reaching the table.
    Q_Forma_Pagamento.setSql(QStringList{
        QStringLiteral("select f.codigo_forma_pagamento,"),
        QStringLiteral("       f.descricao,"),
        QStringLiteral("       f.data,"),
        QStringLiteral("       f.dias,"),
        QStringLiteral("       f.tipo,"),
        QStringLiteral("       decode(f.data, 1, 'Sim', 'Não') descricao_data,"),
        QStringLiteral("       decode(f.tipo, 'VI', 'A Vista', 'A Prazo') descricao_tipo"),
        QStringLiteral("  from orvik_mat.forma_pagamento f"),
    });
    Q_Forma_Pagamento.cachedUpdates = true;
    // The code itself can be edited, so the row is located by its old value: renumbering form 7 to
    // 12 searches for 7 and stores 12.
    UpdateSQL1.modifySql = QStringList{
        QStringLiteral("update orvik_mat.forma_pagamento"),
        QStringLiteral("   set CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO,"),
        QStringLiteral("       DESCRICAO = :DESCRICAO,"),
        QStringLiteral("       DATA = :DATA,"),
        QStringLiteral("       DIAS = :DIAS,"),
        QStringLiteral("       TIPO = :TIPO"),
        QStringLiteral(" where CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"),
    };
    UpdateSQL1.insertSql = QStringList{
        QStringLiteral("insert into orvik_mat.forma_pagamento"),
        QStringLiteral("  (CODIGO_FORMA_PAGAMENTO, DESCRICAO, DATA, DIAS, TIPO)"),
        QStringLiteral("values"),
        QStringLiteral("  (:CODIGO_FORMA_PAGAMENTO, :DESCRICAO, :DATA, :DIAS, :TIPO)"),
    };
    UpdateSQL1.deleteSql = QStringList{
        QStringLiteral("delete from orvik_mat.forma_pagamento"),
        QStringLiteral(" where CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"),
    };
    Q_Forma_Pagamento.setUpdateObject(&UpdateSQL1);
    Q_Forma_Pagamento.afterInsert = [this](db::Query&) { Q_Forma_PagamentoAfterInsert(); };
    Q_Forma_Pagamento.beforePost = [this](db::Query&) { Q_Forma_PagamentoBeforePost(); };
    DS_Forma_Pagamento.setDataSet(&Q_Forma_Pagamento);

    DBGrid1 = addRegisterGrid(&DS_Forma_Pagamento, {{"CODIGO_FORMA_PAGAMENTO", "Código", 70},
                                                    {"DESCRICAO", "Forma de Pagamento", 260},
                                                    {"DESCRICAO_TIPO", "Tipo", 80},
                                                    {"DESCRICAO_DATA", "Prazo em Data", 95},
                                                    {"DIAS", "Dias", 60}});
    resize(620, 420);
    connect(B_Novo, &QAbstractButton::clicked, this, [this] { run([this] { B_NovoClick(); }); });
    B_Print->setEnabled(true);

    // FormCreate: the register's query is the main table; its editor lives as long as the register.
    MainTable = &Q_Forma_Pagamento;
    // Created after the data source has its dataset, because the editor binds its controls to
    // DS_Forma_Pagamento in its constructor.
    detalhe_ = new TF_Forma_Pagamento_Detalhe(this);
}

TF_Forma_Pagamento::~TF_Forma_Pagamento()
{
    // The editor is deleted here because, as a Qt child, it would otherwise go only in the base
    // destructor, after the query and data source its controls are bound to. The main table
    // pointers are then cleared so that the base does not touch a destroyed query.
    delete detalhe_;
    detalhe_ = nullptr;
    // The query goes with this screen, before the base would close it.
    Q_Forma_Pagamento.close();
    MainTable = nullptr;
    MainTableFiltro = nullptr;
    if (F_Forma_Pagamento == this)
        F_Forma_Pagamento = nullptr;
}

void TF_Forma_Pagamento::B_NovoClick() { detalhe_->NovoRegistro(Q_Forma_Pagamento); }

// Needs a current row, so a closed or empty register is ignored.
void TF_Forma_Pagamento::B_AlteraClick()
{
    if (Q_Forma_Pagamento.active() && !Q_Forma_Pagamento.isEmpty())
        detalhe_->AlteraRegistro(Q_Forma_Pagamento);
}

void TF_Forma_Pagamento::B_ExcluiClick()
{
    if (Q_Forma_Pagamento.active() && !Q_Forma_Pagamento.isEmpty())
        detalhe_->ExcluiRegistro(Q_Forma_Pagamento);
}

// Gives a new record definite values for the check box and the radio group: no due date, and
// credit.
void TF_Forma_Pagamento::Q_Forma_PagamentoAfterInsert()
{
    Q_Forma_Pagamento.fieldByName(QStringLiteral("DATA")).setAsInteger(0);
    Q_Forma_Pagamento.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("PR"));
}

void TF_Forma_Pagamento::Q_Forma_PagamentoBeforePost()
{
    // The grid's texts follow the record without reopening the register.
    const bool data = Q_Forma_Pagamento.fieldByName(QStringLiteral("DATA")).asInteger() == 1;
    // The texts must match those of the select, or a row would read differently after a reload.
    // DATA 1 with TIPO VI gives "Sim" and "A Vista"; any other TIPO gives "A Prazo", as the decode
    // does.
    const bool vista = Q_Forma_Pagamento.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("VI");
    Q_Forma_Pagamento.fieldByName(QStringLiteral("DESCRICAO_DATA"))
        .setAsString(data ? QStringLiteral("Sim") : QStringLiteral("Não"));
    Q_Forma_Pagamento.fieldByName(QStringLiteral("DESCRICAO_TIPO"))
        .setAsString(vista ? QStringLiteral("A Vista") : QStringLiteral("A Prazo"));
}
