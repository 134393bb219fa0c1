/*
 * Declares the composer's widgets, two query and source pairs, and the steps that turn a list of
 * entities into notifications. gerenciarNotificacoes takes the process type, table, entities and
 * company from the caller; the form keeps its own entity and attachment lists.
 * alimentarListaNotificacoes writes into the list it is given, while validarListaDeEmail and
 * notificar take it as const, so one list can go through all three.
 */
#pragma once
// Notification composer: one message to a list of entities, written as queued e-mail notifications with
// the message's tags replaced per entity and the chosen files attached.
#include "framework/C_Form5.h"
#include "notify/data/Notificacoes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

// Forward declarations are enough because the members below are only pointers; code that calls
// into these widgets needs their full headers.
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
namespace ui {
class DBLookupComboBox;
class Grid;
class TableView;
class ToolButton;
} // namespace ui

class TF_Notify : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Notify(QWidget* parent = nullptr);
    ~TF_Notify() override;

    // The widget pointers start null, so nothing may use them before they are assigned.
    ui::ToolButton* btnEnviar = nullptr;
    QLabel* lblRemetente = nullptr;
    ui::DBLookupComboBox* cmbRemetente = nullptr;
    QGroupBox* gbDestinatarios = nullptr;
    ui::Grid* grdDestinatario = nullptr;
    ui::TableView* grdDestinatarioDBTableView1 = nullptr;
    ui::ToolButton* btnEmailDestinatario = nullptr;
    ui::ToolButton* b_SelecionarTodos = nullptr;
    ui::ToolButton* b_DesmarcarTodos = nullptr;
    ui::ToolButton* b_InverterSelecao = nullptr;
    QLineEdit* edtAssunto = nullptr;
    ui::ToolButton* btnLocalizarAssunto = nullptr;
    QPlainTextEdit* meMensagens = nullptr;
    QWidget* pnlAnexo = nullptr;
    ui::ToolButton* btnAnexarArquivo = nullptr;
    ui::ToolButton* btnRemoverAnexo = nullptr;
    QTreeWidget* lvAnexos = nullptr;

    // Each query is declared before its source. Members are destroyed in reverse order, and a
    // DataSource that is still linked calls detachDataSource on its query while dying, so swapping
    // a pair would make it reach a destroyed query.
    db::Query qryRemetente;
    db::DataSource dsRemetente;
    db::Query qryDestinatario;
    db::DataSource dsDestinatario;

    // Runs once the notifications were queued (the caller's follow-up, such as what the outbox needs).
    std::function<void()> OnNotificacoesGeradas;

    int idProcesso = 0;
    QString vTabela;
    double codigoEmpresa = 0;
    // Held by value, so this list is the form's own object and not a reference to the caller's.
    TListaEntidades ListaEntidades;
    TListaAnexos listaAnexos;

    void gerenciarNotificacoes(int idTipoProcesso, const QString& tabela, const TListaEntidades& ListaEntidade,
                               double vCodigoEmpresa, bool vExibiListaAnexos);
    bool adicionarAnexo(const TAnexo& anexo, qint64 idEntidade);
    void removerAnexo(const QString& arquivo);
    static QString getTamanhoArquivoFormatado(const QString& Caminho);
    // The 64-bit result leaves room for files above 2 GiB, which an int could not count.
    static qint64 TamanhoArquivoBytes(const QString& arquivo);
    // Static, so it can use only its arguments and no form state; the const vector of unique_ptr
    // leaves the tags owned by the caller.
    static QString SubstituiVariavelMensagem(const std::vector<std::unique_ptr<TTag>>& ListaTags,
                                             const QString& mensagemOriginal);
    void alimentarGridDestinatario(const TListaEntidades& ListaEntidade);
    void alimentarListaNotificacoes(TListaNotificacoes& lista);
    bool validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes);
    bool notificar(const TListaNotificacoes& pListaNotificacoes);

    void btnEnviarClick();
    void btnAnexarArquivoClick();
    void btnRemoverAnexoClick();
    void lvAnexosDblClick();
    void btnLocalizarAssuntoClick();
    void btnEmailDestinatarioClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

protected:
    void FormShow() override;

private:
    bool existeDestinatarioSelecionado();
    void postarEdicao();
    // The rule is passed as an int to int function, so it can give a fixed result or one that
    // depends on its input.
    void marcarTodos(const std::function<int(int)>& novo);
    QString tipoDoProcesso() const;
    void addAnexoLine(const TAnexo& anexo);
};

// Only a declaration: one source file must define the pointer.
extern TF_Notify* F_Notify;
