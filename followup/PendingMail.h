#pragma once
// The pending-orders e-mail to a supplier: the marked orders go into the session's key list 5, a report of
// their pending items is printed to "PENDENCIAS.PDF" in a private folder, and the file is either mailed
// directly through the company's mail server or handed to the notification composer, as the company's
// materials parameters say.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class TEntidade;
class TF_Detalhe_Follow_up;
namespace db { class Query; }

namespace followup {

constexpr int kChavePendencias = 5;
inline const QString kArquivoPendencias = QStringLiteral("PENDENCIAS.PDF");

// The report's orders: the list's statement restricted to the documents of the key list, every group but
// the open one without the material filter.
QStringList pendingOrdersSql();
void preparePendingOrders(db::Query& query);
// The report's items of one order, without the material filter.
QStringList pendingItemsSql();
void preparePendingItems(db::Query& query);

// "PENDENCIAS.PDF" in a folder only this user can read (0700), removed with everything in it when this
// object goes, whatever happened to the send.
class PendingPdf {
public:
    PendingPdf();
    bool isValid() const { return dir_.isValid(); }
    QString path() const;

private:
    QTemporaryDir dir_;
};

// Prints the report of the orders (R1, open) with their items (R2, reopened per order) to a PDF file.
void printPendingReport(db::Query& orders, const QString& pdfFile);

// The company's choice (materials parameters and their stored follow-up text).
struct SendingChoice {
    bool useNotify = false;
    double idAutoTexto = 0;
    QString assunto, mensagem;
};
SendingChoice sendingChoice(double codigoEmpresa);

// The company's mail settings as stored now (not as the list read them).
struct CompanyMail {
    QString emailComprador, hostSmtp, hostPop3, senhaArmazenada;
    int portaSmtp = 0, portaPop3 = 0;
    bool conexaoSegura = false, autenticacao = false, gravarSenha = false;
};
CompanyMail companyMail(double codigoEmpresa);

// Stores the password enciphered (remember) or clears it.
void rememberPassword(double codigoEmpresa, bool remember, const QString& senha);

// The confirmation after a sent e-mail, by the state boxes; empty when neither is checked.
QString sentConfirmation(bool vencidos, bool abertos, const QString& nomeFornecedor);

// The supplier's entity with the tags of the notification, in their order, from one order row.
std::unique_ptr<TEntidade> pendingEntity(db::Query& row);

// The button of the detail: everything from the marks to the confirmation.
void enviarPendencias(TF_Detalhe_Follow_up& detail);

} // namespace followup
