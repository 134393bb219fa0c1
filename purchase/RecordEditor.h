#pragma once
// The record-editor cycle the order screens need: the caller's query edited in place, saved through its
// cached updates inside one transaction, the close question, delete with confirmation.
#include "framework/FormBase.h"
#include <functional>

class QAction;
class QMenu;
namespace db {
class Query;
}

class TRecordEditor : public TFormBase {
    Q_OBJECT
public:
    explicit TRecordEditor(QWidget* parent = nullptr);
    ~TRecordEditor() override;

    ui::ToolButton* B_Novo = nullptr;
    ui::ToolButton* B_Grava = nullptr;
    ui::ToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;
    QAction* Sair1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;

    db::Query* MainTable = nullptr;
    QWidget* FirstTabField = nullptr;
    std::function<void(bool deleted)> OnCommit;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    void NovoRegistro(db::Query& MTable);
    void AlteraRegistro(db::Query& MTable);
    void ExcluiRegistro(db::Query& MTable);

    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    void ExecutaOnExit();

    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();

protected:
    void FormCloseQuery(bool& CanClose) override;
    void FormShow() override;
    void readRights();
};
