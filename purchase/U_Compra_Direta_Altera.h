#pragma once
// One purchase order: its header (dates, discounts, freight, carrier, delivery place, remarks), its items
// with their size grade and stock figures, and its payment schedule. The header stays in edit state from
// opening to closing and is saved with the editor's transaction; items are saved one by one by their editor.
#include "purchase/OrderContext.h"
#include "framework/C_DetailGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;
class TF_Compra_Direta_Altera_Item;
class TF_Compra_Direta_Altera_Item_Grade;
class TF_Compra_Direta_Altera_Pagamento;
namespace ui {
class DataGrid;
class DBDateEdit;
class DBEdit;
class DBLabel;
class DBMemo;
class DBRadioGroup;
class ToolButton;
} // namespace ui

class TF_Compra_Direta_Altera : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Compra_Direta_Altera(QWidget* parent = nullptr);
    ~TF_Compra_Direta_Altera() override;

    // What its item, payment and distribution dialogs use of it.
    purchase::OrderContext context();

    // Application type of direct purchases of the order's company ("U" unless its parameter says else).
    QString TipoAplicacao = QStringLiteral("U");
    // 1 when opened for consultation by the follow-up detail.
    int Tag = 0;

    // --- header --------------------------------------------------------------------------------------
    ui::DBEdit* DBEdit16 = nullptr;            // company
    ui::ToolButton* b_empresa = nullptr;
    ui::DBLabel* lblEmpresa = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;             // year
    ui::DBEdit* DBEdit2 = nullptr;             // number
    ui::DBEdit* DBEdit4 = nullptr;             // document
    ui::DBEdit* DBEdit3 = nullptr;             // supplier tax number
    ui::DBLabel* lblFornecedor = nullptr;
    QLineEdit* Edit1 = nullptr;                // seller name of the supplier
    QLabel* lblEmpenho = nullptr;
    ui::DBEdit* dbEmpenho = nullptr;
    ui::ToolButton* b_empenho = nullptr;
    ui::DBLabel* dblEmpenho = nullptr;
    ui::DBEdit* DBEdit17 = nullptr;            // index
    ui::ToolButton* b_indice = nullptr;
    ui::DBLabel* lblIndice = nullptr;
    ui::DBDateEdit* DBDateEdit1 = nullptr;     // issue
    ui::DBDateEdit* DBDateEdit3 = nullptr;     // invoicing
    ui::DBDateEdit* DBDateEdit2 = nullptr;     // expected delivery
    QLabel* lblVencimentoCusto = nullptr;
    ui::DBDateEdit* DBDateEdit4 = nullptr;     // cost due date
    ui::DBEdit* DBEdit5 = nullptr;             // discounts 1 to 6
    ui::DBEdit* DBEdit6 = nullptr;
    ui::DBEdit* DBEdit9 = nullptr;
    ui::DBEdit* DBEdit10 = nullptr;
    ui::DBEdit* DBEdit11 = nullptr;
    ui::DBEdit* DBEdit12 = nullptr;
    ui::DBRadioGroup* AdrockDBRadioGroup1 = nullptr;   // freight type
    QLabel* Label20 = nullptr;                 // "CIF Até"
    ui::DBEdit* DBEdit14 = nullptr;            // CIF limit
    ui::DBEdit* DBEdit7 = nullptr;             // freight value
    ui::DBEdit* DBEdit13 = nullptr;            // carrier
    ui::ToolButton* b_transportadora = nullptr;
    ui::DBLabel* lblTransportadora = nullptr;
    ui::DBEdit* DBEdit15 = nullptr;            // delivery place
    ui::ToolButton* b_local_entrega = nullptr;
    ui::DBLabel* lblLocalEntrega = nullptr;
    ui::DBMemo* DBMemo1 = nullptr;
    ui::DBMemo* DBMemo2 = nullptr;
    ui::DBLabel* lblValorTotal = nullptr;

    // --- pages -----------------------------------------------------------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;              // "Itens"
    QWidget* TabSheet2 = nullptr;              // "Pagamento"
    ui::DataGrid* DBGrid1 = nullptr;
    ui::ToolButton* b_adiciona = nullptr;
    ui::ToolButton* b_modifica = nullptr;
    ui::ToolButton* b_exclui = nullptr;
    ui::DataGrid* DBGrid2 = nullptr;
    ui::ToolButton* b_adiciona2 = nullptr;
    ui::ToolButton* b_modifica2 = nullptr;
    ui::ToolButton* b_exclui2 = nullptr;
    QMenu* PopupMenu4 = nullptr;               // schedule grid
    QAction* Adiciona2 = nullptr;
    QAction* Exclui2 = nullptr;

    // --- data --------------------------------------------------------------------------------------------
    db::Query Q_Ordem_Compra;
    db::UpdateSql Upd_Ordem_Compra;
    db::DataSource DS_Ordem_Compra;
    db::Query Q_Item_Compra;
    db::UpdateSql Upd_Item_Compra;
    db::DataSource DS_Item_Compra;
    db::Query Q_Item_Compra_Grade;
    db::UpdateSql Upd_Item_Compra_Grade;
    db::DataSource DS_Item_Compra_Grade;
    db::Query Q_Estoque_Produto;
    db::DataSource DS_Estoque_Produto;
    db::Query Q_Almoxarifado;
    db::Query Q_Pagamento_Ordem;
    db::UpdateSql Upd_Pagamento_Ordem;
    db::DataSource DS_Pagamento_Ordem;
    db::Query Q_Parametro_Materiais;

    // The item editor, created with the screen.
    TF_Compra_Direta_Altera_Item* itemEditor() const { return itemEditor_; }

    // Recomputes the header's VALOR_TOTAL from the stored items, the discounts and the freight.
    void Calcula_Valor_Total();
    // Prepares the size-grade editor's grids (lines and stock) for the current item and opens the stock.
    void Nomear_Nome_Coluna_Grid(ui::DataGrid* linhas, ui::DataGrid* estoque);

    // --- handlers ------------------------------------------------------------------------------------------
    void B_NovoClick() override;      // deletes the whole order
    void B_GravaClick() override;
    void AdrockDBRadioGroup1Click();
    void DBEdit3Exit();
    void DBEdit13Exit();
    void DBEdit16Exit();
    void dbEmpenhoExit();
    void DBEdit17Exit();
    void DBEdit15Exit();
    void b_empresaClick();
    void b_empenhoClick();
    void b_indiceClick();
    void b_transportadoraClick();
    void b_local_entregaClick();
    void Q_Ordem_CompraAfterOpen();
    void Q_Ordem_CompraBeforePost();
    void Q_Ordem_CompraAfterPost();

    // Items (the order's item data).
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void Q_Item_CompraAfterOpen();
    void Q_Item_CompraAfterInsert();
    void Q_Item_CompraBeforePost();
    void Q_Item_CompraAfterPost();
    void Q_Item_Compra_GradeBeforeInsert();
    void Q_Item_Compra_GradeAfterInsert();
    void Q_Item_Compra_GradeBeforePost();
    void Q_Item_Compra_GradeAfterPost();
    // Writes the pending line changes and the item's stored quantity and total in one transaction.
    void writeGradeLines();

    // Payment schedule (the order's schedule data and its line editor).
    TF_Compra_Direta_Altera_Pagamento* paymentEditor() const { return paymentEditor_; }
    void b_adiciona2Click();
    void b_modifica2Click();
    void b_exclui2Click();
    void Q_Pagamento_OrdemAfterInsert();
    void Q_Pagamento_OrdemBeforePost();

    // While a size-grade operation runs: its running quantity and its lines grid (focused on a refusal).
    double quantidadeTotalGrade = 0;
    ui::DataGrid* gradeLinesGrid = nullptr;
    TF_Compra_Direta_Altera_Item_Grade* gradeScreen = nullptr;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    bool FormKeyDown(QKeyEvent& key);
    // A key of the item or schedule grids: its action, or the missing right's message when the screen is
    // view-only.
    void act(QAction* action);

private:
    void buildHeader(QWidget* panel);
    void buildPages();
    void wireData();
    void loadSellerName();
    void checkCarrier(double sequencial);
    // Runs one lookup dialog; stores the chosen code in field and runs the edit's exit handler.
    void lookup(ui::DBEdit* edit, const QString& field, const QStringList& sql, void (TF_Compra_Direta_Altera::*exit)());
    void refreshDescription(const QString& table, const QString& column, const QString& key, const QString& codeField,
                            const QString& target);
    void setFieldOfHeader(const QString& field, const QVariant& value);
    void runItemOperation(int operation);
    void showStoredItems();

    TF_Compra_Direta_Altera_Item* itemEditor_ = nullptr;
    void wirePayments();
    void buildPaymentActions();
    TF_Compra_Direta_Altera_Pagamento* paymentEditor_ = nullptr;
    QString previousFormulario_;
};

extern TF_Compra_Direta_Altera* F_Compra_Direta_Altera;
