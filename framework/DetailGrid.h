#pragma once
// What the two record editors share: a modal dialog that a calling screen opens on one of its own queries
// (MainTable, edited in place) to insert, change, view or delete its current record, saving through cached
// updates inside one database transaction. Screens derive from TF_DetailGrid2 or TF_DetailGrid5, not from
// this class.
#include "framework/FormBase.h"
#include <QList>
#include <QPointer>
#include <functional>

namespace db {
class Query;
}
namespace lang {
class FormTranslation;
}

class TDetailGrid : public TFormBase {
    Q_OBJECT
public:
    ~TDetailGrid() override;

    ui::ToolButton* B_Novo = nullptr;
    ui::ToolButton* B_Grava = nullptr;
    ui::ToolButton* B_Sair = nullptr;
    // The form's menu: Novo1 (Insert), Grava1 (Ctrl+S), Sair1 (Esc).
    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;
    QAction* Sair1 = nullptr;
    // For the inner grids of derived screens (attach with attachPopupMenu2): Adiciona1, Modifica1, Exclui1.
    // The base connects none of them.
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;

    // The caller's query being edited; set by the opening operations.
    db::Query* MainTable = nullptr;
    // The control focused when the dialog shows.
    QWidget* FirstTabField = nullptr;
    // Runs inside the save or delete transaction, after the cached changes were applied and before the
    // commit: false after a save, true after a delete. A throw rolls everything back.
    std::function<void(bool deleted)> OnCommit;
    std::function<void()> OnCancel;   // kept for derived screens; the base never calls it
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // View-only bookkeeping: the flags the view-only state changed, restored by the next opening.
    struct SavedObject {
        QPointer<QObject> Component;
        QString ClassName;
        bool Flag = false;   // enabled (buttons, menu items) or read-only (grids)
    };
    bool SaveObjectsNow = false;
    QList<SavedObject> SavedObjects;
    int SavedObjectsCount() const { return int(SavedObjects.size()); }

    // Openings. Each shows the dialog modally and, when it closes, cancels an insert or edit left pending.
    void NovoRegistro(db::Query& MTable);
    // Edits the current record; view-only when the user may not update.
    void AlteraRegistro(db::Query& MTable);
    // Shows the current record with saving disabled.
    void ConsultaRegistro(db::Query& MTable);

    // Steps of the cycle; derived screens call or override them.
    virtual void Novo();        // insert a record in MainTable
    void Altera();              // put MainTable in edit state
    // Post, apply and OnCommit in one transaction, committed together or rolled back with the record left
    // in edit state (the failure goes on to the caller).
    virtual void Grava();
    void Cancela();             // drop every cached change of MainTable
    // Runs the exit handler of the control being edited once, as if the focus had left it, so its checks
    // run before a save.
    void ExecutaOnExit();

    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();

    // The editor's translations (captions and the texts IDS_0, IDS_1), switching with the session's language.
    lang::FormTranslation* siLang = nullptr;

    // Puts PopupMenu2 on a grid: its shortcuts act while the grid has the focus.
    void attachPopupMenu2(QWidget* grid);

    // Whether the last opening was view-only (no update right).
    bool viewOnly() const { return viewOnly_; }

protected:
    enum class Line { Two, Five };
    TDetailGrid(Line line, QWidget* parent);

    void FormShow() override;
    void FormCloseQuery(bool& CanClose) override;
    void showEvent(QShowEvent* e) override;

    // Asks and deletes the current record inside a transaction; answer stands for the user's when not asking.
    void excluiRegistro(db::Query& MTable, bool ask, int answer);
    void readRights();

private:
    void runModal();
    void afterModal();
    void restoreViewOnly();
    void applyViewOnly();
    QString text(const QString& id, const QString& fallback) const;

    Line line_;
    bool viewOnly_ = false;
};
