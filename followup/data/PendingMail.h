#pragma once
// The pending-orders e-mail to a supplier: the marked orders go into the session's key list 5, a report of
// their pending items is printed to "PENDENCIAS.PDF" in a private folder, and the file is either mailed
// directly through the company's mail server or handed to the notification composer, as the company's
// materials parameters say. This part needs no window: the detail's button and the headless command both
// run it, and only the dialogs stay with the screen.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

class TEntidade;
namespace db { class Query; }

namespace followup {

constexpr int kChavePendencias = 5;
inline const QString kArquivoPendencias = QStringLiteral("PENDENCIAS.PDF");

// The report's orders: the list's statement restricted to the documents of the key list, every group but
// the open one without the material filter. With an item key, restricted instead to the orders of the items
// whose ids the key list holds under that key.
QStringList pendingOrdersSql(int itemKey = 0);
void preparePendingOrders(db::Query& query, int itemKey = 0);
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

// Prints the report of the orders (R1, open) with their items (R2, reopened per order) to a PDF file. With an
// item key, only the items whose ids the session's key list holds under that key are printed.
void printPendingReport(db::Query& orders, const QString& pdfFile, int itemKey = 0);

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

// An order of the detail list to send: its key and the document the key list holds.
struct MarkedOrder {
    double year = 0, number = 0;
    QString documento;
};
// The rows of an open detail list, in list order: only those marked (SEL = 1), or all of them.
QList<MarkedOrder> listedOrders(db::Query& list, bool markedOnly);

// A send made ready from the detail list and the orders marked on it.
struct PendingSend {
    double empresa = 0;
    QString emailFornecedor, nomeFornecedor;
    bool semEmail = false;                 // the supplier has no address: nothing may be printed or sent
    std::unique_ptr<TEntidade> entidade;   // the supplier with the notification's tags
    std::unique_ptr<db::Query> orders;     // the report's orders, open
    PendingSend();
    PendingSend(PendingSend&&) noexcept;
    ~PendingSend();
};
// Refuses the whole send unless the user may use every marked order's company; then fills the key list
// with the marked documents, opens the report's orders with the list's parameters (written-off orders
// always left out) and takes company, supplier and tags from the list's last row, which becomes current.
PendingSend preparePendingSend(db::Query& list, const QList<MarkedOrder>& marked);
// The paragraph that gives the supplier its page to answer for the report's pending lines (a new link);
// empty when the portal has no address or nothing is pending.
QString portalLinkParagraph(const PendingSend& send);
// What to tell when the supplier has no address (or the list had no row).
QString noAddressMessage(const QString& nomeFornecedor);

// The remembered password in plain text; empty when none, or when it was stored by another component or
// key and cannot be read here.
QString storedPassword(const CompanyMail& m);

// One attempt of the direct mail through the company's server, with the report attached. When the server
// accepts the message the password is remembered (enciphered) or cleared. sent tells whether the message
// went; error is the reason of a failure, or of a failure to remember after the message went.
struct MailAttempt {
    bool sent = false;
    bool cancelled = false;   // the user stopped it: no further attempt
    QString error;
    QString messageId;   // of the message the server accepted
};
// How the send waits for the server: on this thread by default; a screen runs it in the background. Only
// the conversation with the server runs there; the password is remembered on the calling thread.
using SendRunner = std::function<void(const std::function<void(const std::atomic_bool& cancel)>& send)>;
MailAttempt sendPendingMail(double empresa, const CompanyMail& m, const QString& senha, bool lembrar,
                            const QString& destinatario, const QString& assunto, const QString& corpo, const QString& pdf,
                            const QString& copia = {}, const SendRunner& run = {});
constexpr int kTentativasEnvio = 4;
// "Problema no envio do E-mail ..." with the reason below it.
QString sendFailureText(const QString& reason);

// The notification the composer's "Enviar" writes when it opens for the supplier and is sent as it came:
// from the process's default sender to the supplier's purchasing addresses, the tags replaced, the PDF
// attached, queued for the outbox. Returns the warning that stopped it, empty when it was written. copias
// (";"-separated) go to every notification beside the supplier's addresses; *ids receives the queued ids.
QString queuePendingNotification(TEntidade& entidade, double empresa, const QString& assunto,
                                 const QString& mensagem, const QString& pdf, const QString& copias = {},
                                 QList<qint64>* ids = nullptr);

} // namespace followup
