#pragma once
// The filter builder of the register screens: wraps the register's statement in an outer select with a
// criterion built from the grid's field names and an ordering, tests it against the database and hands the
// new text back. The criterion stays free text the user may edit, so whatever comes out is run as a
// select-only statement: the engine refuses anything that would write or run a second statement.
#include "framework/FormBase.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include <QList>
#include <QVariant>
#include <optional>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

class TF_FiltroGlobal : public TFormBase {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget* parent = nullptr);
    ~TF_FiltroGlobal() override;

    struct Parametro {
        QVariant Value;
        QString Name;
        db::FieldType DataType = db::FieldType::Unknown;
    };

    // Set by the caller around a call of Filtro.
    QString SQL_MAINTABLE;           // the grid's statement without any filter
    QString CONDICAO_EXTRA;          // always applies besides the user's criterion
    db::Query* MTable = nullptr;
    QString StrWhere;                // the criterion when the dialog opened ("&Restaurar")
    QString ResultCommand;
    int ParametersCount = 0;
    QList<Parametro> ParametersValues;

    ui::ToolButton* B_OK = nullptr;
    ui::ToolButton* B_Cancela = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QListWidget* ListFieldWhere = nullptr;
    QPlainTextEdit* MemoWhere = nullptr;
    ui::ToolButton* SpeedButton1 = nullptr;    // "&Limpar"
    ui::ToolButton* SpeedButton2 = nullptr;    // "&Restaurar"
    ui::ToolButton* SpeedButton3 = nullptr;    // =
    ui::ToolButton* SpeedButton6 = nullptr;    // <>
    ui::ToolButton* SpeedButton14 = nullptr;   // <
    ui::ToolButton* SpeedButton16 = nullptr;   // >
    ui::ToolButton* SpeedButton13 = nullptr;   // <=
    ui::ToolButton* SpeedButton15 = nullptr;   // >=
    ui::ToolButton* SpeedButton7 = nullptr;    // "Iniciado por"
    ui::ToolButton* SpeedButton11 = nullptr;   // "Contendo"
    ui::ToolButton* SpeedButton10 = nullptr;   // "Finalizado por"
    ui::ToolButton* SpeedButton12 = nullptr;   // "Período"
    ui::ToolButton* SpeedButton9 = nullptr;    // E
    ui::ToolButton* SpeedButton8 = nullptr;    // OU
    ui::ToolButton* SpeedButton4 = nullptr;    // (
    ui::ToolButton* SpeedButton5 = nullptr;    // )
    QListWidget* ListFieldOrder = nullptr;
    QListWidget* ListFieldOrderSelect = nullptr;
    ui::ToolButton* B_adiciona = nullptr;
    ui::ToolButton* B_Remove = nullptr;
    QCheckBox* ckDesc = nullptr;

    db::Query Query1;   // the test of the built statement

    // Returns the statement the grid's query is to use: the built one on "&OK" (or at once when Oculto),
    // the query's current text on any other close. From here on the query holds user-built text, so it is
    // made select-only.
    QString Filtro(db::Query& MainTable, bool Oculto);

    // The ordering entries as comma text, and back (an entry with a blank is written in double quotes).
    QString ordemCommaText() const;
    void setOrdemCommaText(const QString& text);
    QStringList ordem() const;
    void setOrdem(const QStringList& entries);

    // Handlers.
    void Expressao(const QString& titulo, const QString& operador);
    void ExpressaoLike(int opcao);
    void SpeedButton12Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void B_adicionaClick();
    void B_RemoveClick();
    void B_OKClick();
    void B_CancelaClick();

    // A value typed for the selected field as it goes into the criterion; nullopt when it was refused
    // (the user has been told).
    std::optional<QString> FormataValor(const QString& value) const;

private:
    QString selectedField() const;
    void append(const QString& piece);
};

extern TF_FiltroGlobal* F_FiltroGlobal;
