// The order screen's items: their datasets' events, the size-grade lines and the stock figures per size,
// and the add, modify and delete operations of the "Itens" page.
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/PurchaseOrderData.h"
#include "purchase/U_Compra_Direta_Altera_Item.h"
#include "purchase/U_Compra_Direta_Altera_Item_Grade.h"

#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Number.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/Messages.h"

#include <QDate>
#include <memory>

namespace {

enum Operation { Add, Modify, Delete };

const char* const kSequenciaItem = "orvik_mat.sq_item_compra";
const char* const kSequenciaGrade = "orvik_mat.sq_item_compra_grade";

bool editing(const db::Query& q)
{
    return q.state() == db::DataSetState::Edit || q.state() == db::DataSetState::Insert;
}

} // namespace

void TF_Compra_Direta_Altera::b_adicionaClick() { runItemOperation(Add); }
void TF_Compra_Direta_Altera::b_modificaClick() { runItemOperation(Modify); }
void TF_Compra_Direta_Altera::b_excluiClick() { runItemOperation(Delete); }

void TF_Compra_Direta_Altera::runItemOperation(int operation)
{
    // The order total follows every item operation, also one that failed half-way.
    struct Recompute {
        TF_Compra_Direta_Altera* screen;
        ~Recompute()
        {
            try {
                screen->Calcula_Valor_Total();
            } catch (...) {
            }
        }
    } recompute{this};

    const QVariant compraGrade = GetConfiguracao(QStringLiteral("compra_grade"));
    const QString selectedType = Q_Item_Compra.active() && !Q_Item_Compra.isEmpty()
                                     ? Q_Item_Compra.fieldByName(QStringLiteral("TIPO_MATERIAL")).asString()
                                     : QString();
    const bool sizeGrade = compraGrade.toDouble() == 1 && !compraGrade.isNull();
    const bool gradeEditor =
        purchase::chooseItemEditor(compraGrade, selectedType) == purchase::ItemEditor::SizeGrade;
    if (operation != Add && Q_Item_Compra.isEmpty())
        return;
    // With the size grade in use every deletion goes through the size-grade screen.
    if (gradeEditor || (operation == Delete && sizeGrade)) {
        // One screen per operation, released also when the operation fails.
        std::unique_ptr<TF_Compra_Direta_Altera_Item_Grade> grade(new TF_Compra_Direta_Altera_Item_Grade(this));
        switch (operation) {
        case Add:
            grade->NovoRegistro(Q_Item_Compra);
            break;
        case Modify:
            grade->lockMaterial();
            grade->MainTable = &Q_Item_Compra;
            Nomear_Nome_Coluna_Grid(grade->DBGrid1, grade->DBGrid2);
            grade->AlteraRegistro(Q_Item_Compra);
            break;
        default:
            grade->ExcluiRegistro(Q_Item_Compra);
        }
        if (operation != Delete)
            showStoredItems();
        return;
    }
    switch (operation) {
    case Add:
        itemEditor_->NovoRegistro(Q_Item_Compra);
        break;
    case Modify:
        itemEditor_->AlteraRegistro(Q_Item_Compra);
        break;
    case Delete: {
        if (purchase::hasCostDistribution(Q_Item_Compra.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat())) {
            ui::MessageBox(purchase::msg::distribuicaoCusto, purchase::msg::advertencia, ui::MsgKind::Warning);
            throw db::Abort();
        }
        // The lots go with the item, inside the deletion's transaction.
        Q_Item_Compra.beforeDelete = [](db::Query& q) {
            db::Query lots;
            lots.setSql(QStringList{
                QStringLiteral("delete /*PRG #1506*/ from orvik_mat.lote_validade"),
                QStringLiteral(" where id_item_compra = :id_item_compra"),
            });
            lots.paramByName(QStringLiteral("id_item_compra"))
                .setAsFloat(q.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat());
            lots.execSql();
        };
        struct Unhook {
            db::Query& q;
            ~Unhook() { q.beforeDelete = nullptr; }
        } unhook{Q_Item_Compra};
        itemEditor_->ExcluiRegistro(Q_Item_Compra);
        break;
    }
    }
}

void TF_Compra_Direta_Altera::showStoredItems()
{
    // Lines written while the item itself was left unsaved changed its stored quantity: the items are read
    // again, on the same item.
    if (!Q_Item_Compra.active() || editing(Q_Item_Compra) || Q_Item_Compra.updatesPending())
        return;
    const QVariant id = Q_Item_Compra.isEmpty() ? QVariant() : Q_Item_Compra.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).value();
    Q_Item_Compra.refresh();
    if (!id.isNull())
        Q_Item_Compra.locate({QStringLiteral("ID_ITEM_COMPRA")}, {id});
}

void TF_Compra_Direta_Altera::Q_Item_CompraAfterOpen() { purchase::setItemFormats(Q_Item_Compra); }

void TF_Compra_Direta_Altera::Q_Item_CompraAfterInsert()
{
    auto set = [this](const char* field, const QVariant& v) {
        Q_Item_Compra.fieldByName(QString::fromLatin1(field)).setValue(v);
    };
    set("ID_ITEM_COMPRA", GetSequencia(QString::fromLatin1(kSequenciaItem)));
    set("APLICACAO_DIRETA", 0);
    set("ANO_ORDEM_COMPRA", Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).value());
    set("NUMERO_ORDEM_COMPRA", Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).value());
    for (const char* f : {"DESCONTO_PERCENTUAL", "PERCENTUAL_IPI", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS",
                          "ACRESCIMO_PERCENTUAL", "VALOR_UNITARIO"})
        set(f, 0.0);
    set("TIPO_APLICACAO", QStringLiteral("E"));
    const QVariant approval = GetConfiguracao(QStringLiteral("utiliza_aprovacao_ordem_compra"));
    set("APROVADO", !approval.isNull() && approval.toDouble() == 0 ? QVariant(1) : QVariant());
    Q_Estoque_Produto.close();
    // The new item's distribution totals are only shown; failing to read them must not stop the insert.
    try {
        if (itemEditor_)
            itemEditor_->reopenDistributionTotal();
    } catch (...) {
    }
}

void TF_Compra_Direta_Altera::Q_Item_CompraBeforePost()
{
    // The total is stored as the screen editing the item shows it: the size-grade screen's rule (no
    // surcharge) while it runs the operation, the item screen's (with the surcharge) otherwise, whatever
    // COMPRA_GRADE says; a plain item under COMPRA_GRADE = 1 would otherwise lose its surcharge on saving.
    purchase::computeItemTotal(Q_Item_Compra, gradeScreen != nullptr);

    db::Query user;
    user.setSql(QStringLiteral("SELECT trim(user) CODIGO FROM DUAL "));
    user.open();
    Q_Item_Compra.fieldByName(QStringLiteral("USUARIO")).setValue(user.fieldByName(QStringLiteral("CODIGO")).value());

    if (!purchase::isDirectPurchaseMaterial(Q_Item_Compra.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat())) {
        ui::MessageDlg(purchase::msg::materialInvalido, ui::MsgKind::Error, ui::Buttons::OK);
        throw db::Abort();
    }
}

void TF_Compra_Direta_Altera::Q_Item_CompraAfterPost()
{
    // Read before the item's change is applied: the stored items, this one at its previous values.
    const purchase::OrderKey key{Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                 Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat()};
    const double ipi = purchase::orderIpi(key);
    if (Q_Ordem_Compra.state() != db::DataSetState::Edit)
        Q_Ordem_Compra.edit();
    Q_Ordem_Compra.fieldByName(QStringLiteral("IPI")).setValue(ipi);
}

void TF_Compra_Direta_Altera::Q_Item_Compra_GradeBeforeInsert()
{
    // The first line of a new size-grade item needs the item stored: save it, keep editing it, and fix its
    // material from now on.
    if (!gradeScreen || Q_Item_Compra.state() != db::DataSetState::Insert)
        return;
    if (Q_Item_Compra.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat() == 0)
        Q_Item_Compra.fieldByName(QStringLiteral("VALOR_UNITARIO")).setValue(0.01);
    Q_Item_Compra.fieldByName(QStringLiteral("TIPO_MATERIAL")).setValue(QStringLiteral("P"));
    gradeScreen->Grava();
    gradeScreen->Altera();
    gradeScreen->lockMaterial();
}

void TF_Compra_Direta_Altera::Q_Item_Compra_GradeAfterInsert()
{
    Q_Item_Compra_Grade.fieldByName(QStringLiteral("ID_ITEM_COMPRA_GRADE"))
        .setValue(GetSequencia(QString::fromLatin1(kSequenciaGrade)));
    Q_Item_Compra_Grade.fieldByName(QStringLiteral("ID_ITEM_COMPRA"))
        .setValue(Q_Item_Compra.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).value());
    for (int n = 1; n <= 15; ++n)
        Q_Item_Compra_Grade.fieldByName(QStringLiteral("T%1").arg(n)).setValue(0.0);
    for (const char* f : {"QUANTIDADE", "QUANTIDADE_TOTAL", "QUANTIDADE_TOTAL_GERAL", "VALOR_UNITARIO"})
        Q_Item_Compra_Grade.fieldByName(QString::fromLatin1(f)).setValue(0.0);
    Q_Item_Compra_Grade.fieldByName(QStringLiteral("TIPO")).setValue(2);
}

void TF_Compra_Direta_Altera::Q_Item_Compra_GradeBeforePost()
{
    db::Query& g = Q_Item_Compra_Grade;
    if (g.fieldByName(QStringLiteral("VALOR_UNITARIO")).isNull())
        g.fieldByName(QStringLiteral("VALOR_UNITARIO")).setValue(0.0);
    const purchase::DestinationCheck check =
        purchase::checkDestination(g.fieldByName(QStringLiteral("DESTINO")).asString(), [this](const QString& piece) {
            Q_Almoxarifado.close();
            Q_Almoxarifado.paramByName(QStringLiteral("almoxarifado")).setAsString(piece);
            Q_Almoxarifado.open();
            return !Q_Almoxarifado.isEmpty();
        });
    if (!check.message.isEmpty()) {
        ui::MessageDlg(check.message, check.information ? ui::MsgKind::Information : ui::MsgKind::Error,
                       ui::Buttons::OK);
        if (gradeLinesGrid && gradeLinesGrid->isVisible())
            gradeLinesGrid->setFocus();
        throw db::Abort();
    }
    double quantity = 0;
    for (int n = 1; n <= 15; ++n)
        quantity += g.fieldByName(QStringLiteral("T%1").arg(n)).asFloat();
    g.fieldByName(QStringLiteral("QUANTIDADE")).setValue(quantity);
    const double previous = g.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).asFloat();
    const double total = g.fieldByName(QStringLiteral("TIPO")).asFloat() == 1 ? 0.0 : quantity * check.count;
    g.fieldByName(QStringLiteral("QUANTIDADE_TOTAL")).setValue(total);
    // The running sum is kept at the quantities' scale, as the lines it adds up are stored.
    quantidadeTotalGrade = db::roundHalfAway(quantidadeTotalGrade - previous + total, db::scale::quantity);
    if (editing(Q_Item_Compra)) {
        Q_Item_Compra.fieldByName(QStringLiteral("QUANTIDADE")).setValue(quantidadeTotalGrade);
        purchase::computeItemTotal(Q_Item_Compra, true);   // "Valor Total" follows each line at once
    }
}

void TF_Compra_Direta_Altera::Q_Item_Compra_GradeAfterPost()
{
    // Every line is written as soon as it is posted, whatever becomes of the item's save.
    try {
        writeGradeLines();
    } catch (...) {
        // Not written: the line stays in edit with what the buyer typed.
        try {
            Q_Item_Compra_Grade.edit();
        } catch (...) {
        }
        throw;
    }
}

void TF_Compra_Direta_Altera::writeGradeLines()
{
    // The item's stored quantity follows its lines in the same transaction, so leaving the screen without
    // saving the item never leaves the stored item behind its stored lines.
    db::Query& g = Q_Item_Compra_Grade;
    db::Transaction tx(g.database());
    host::requireOrderChange(Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                             Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat(), host::Right::Update,
                             FormularioAtivo);
    g.applyUpdates();
    purchase::storeSizeGradeQuantity(g.paramByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat());
    tx.commit();
    g.commitUpdates();
}

void TF_Compra_Direta_Altera::Nomear_Nome_Coluna_Grid(ui::DataGrid* linhas, ui::DataGrid* estoque)
{
    db::Query& g = Q_Item_Compra_Grade;
    if (!g.active()) {
        g.paramByName(QStringLiteral("ID_ITEM_COMPRA"))
            .setAsFloat(Q_Item_Compra.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).asFloat());
        g.open();
    }
    for (int i = 0; i < 15 && linhas && i < linhas->columnCount(); ++i) {
        ui::Column& c = linhas->column(i);
        c.readOnly = false;
        c.background = Qt::white;
        c.fieldName = QStringLiteral("T%1").arg(i + 1);
        if (estoque && i + 2 < estoque->columnCount())
            estoque->column(i + 2).fieldName = QStringLiteral("QUANTIDADE%1").arg(i + 1);
    }

    const double material = Q_Item_Compra.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    const QDate today = GetDataServidor().date();
    Q_Estoque_Produto.close();
    Q_Estoque_Produto.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
    for (int n = 1; n <= 15; ++n)
        Q_Estoque_Produto.paramByName(QStringLiteral("P%1").arg(n)).setAsFloat(0);
    Q_Estoque_Produto.paramByName(QStringLiteral("data_inicial")).setAsDate(today.addDays(-30));
    Q_Estoque_Produto.paramByName(QStringLiteral("data_final")).setAsDate(today);

    db::Query sizes;
    sizes.setSql(purchase::sizesOfMaterialSql());
    sizes.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
    sizes.open();
    int k = 0;
    if (!sizes.isEmpty()) {
        const QVariant maps = GetValorCampo(QStringLiteral("orvik_mat.item_compra_grade"), QStringLiteral("count(1)"),
                                            QStringLiteral("ID_ITEM_COMPRA"), QStringLiteral("tipo = 1"),
                                            Q_Item_Compra.fieldByName(QStringLiteral("ID_ITEM_COMPRA")).value());
        const bool mapPresent = maps.toDouble() != 0;
        if (!mapPresent) {
            g.append();
            g.fieldByName(QStringLiteral("TIPO")).setValue(1);
            g.fieldByName(QStringLiteral("DESTINO")).setValue(QStringLiteral("1"));
        }
        for (; !sizes.eof() && k < 15; sizes.next()) {
            const QString tag = sizes.fieldByName(QStringLiteral("sigla")).asString();
            const double product = sizes.fieldByName(QStringLiteral("sequencial_produto")).asFloat();
            if (linhas && k < linhas->columnCount()) {
                linhas->column(k).caption = tag;
                linhas->column(k).background = Qt::white;
            }
            if (estoque && k + 2 < estoque->columnCount())
                estoque->column(k + 2).caption = tag;
            ++k;
            Q_Estoque_Produto.paramByName(QStringLiteral("P%1").arg(k)).setAsFloat(product);
            if (!mapPresent)
                g.fieldByName(QStringLiteral("T%1").arg(k)).setValue(product);
        }
        if (!mapPresent) {
            try {
                g.post();
            } catch (...) {
                // A map that was not stored is dropped: kept pending, the next opening would store it along
                // with its own.
                g.cancel();
                g.cancelUpdates();
                throw;
            }
        }
        // Size columns without a product are not shown.
        for (int i = k; i < 15; ++i) {
            if (linhas && i < linhas->columnCount())
                linhas->column(i).visible = false;
            if (estoque && i + 2 < estoque->columnCount())
                estoque->column(i + 2).visible = false;
        }
    }
    if (linhas)
        linhas->columnsChanged();
    if (estoque)
        estoque->columnsChanged();
    Q_Estoque_Produto.open();
}
