// Writing a send: one queued row per notification with the entity's tags replaced, its attachments as
// BLOBs, the typed addresses registered, and success reported only when everything was written.
#include "NotifyFixture.h"
#include "notify/data/NotifyRules.h"

using namespace notifytest;

namespace {

// Supplies both tests with notifications that differ in entity, supplier name and recipient alone,
// so a difference between the stored rows comes from those three or from the tags and attachments
// a test adds itself.
class Writer : public NotifyFixture {
protected:
    // The notification keeps the bare pointer e and does not own it, so the entity must outlive
    // the list. The tests declare their entities before the list for that reason: locals are
    // destroyed in reverse order, the list first.
    std::unique_ptr<TNotificacoes> notification(TEntidade* e, const QString& nome, const QString& to) const
    {
        auto n = std::make_unique<TNotificacoes>();
        n->chave = e->idEntidade;
        n->nome = nome;
        n->tabela = QStringLiteral("ORVIK_MAT.PROCESSO_COMPRA");
        n->remetente = QStringLiteral("compras@empresa.com.br");
        n->destinatario = to;
        // The subject writes the supplier tag in capitals and the message writes it in small
        // letters. A single tag is registered per supplier name, so both texts come out right only
        // if tags are matched without regard to case.
        n->assunto = QStringLiteral("Pendências de <RAZAO_SOCIAL_FORNECEDOR>");
        n->mensagem = QStringLiteral("Prezado <razao_social_fornecedor>, seguem <LISTA_ANEXO>.");
        n->idProcesso = 2;
        n->codigoEmpresa = 1;
        n->Entidade = e;
        return n;
    }
};

TEST_F(Writer, oneRowPerNotificationWithTagsReplacedAndAttachmentsAsBlobs)
{
    // The content is 9 + 3000 + 1 + 3 = 3013 bytes, with a zero byte just before the final "fim".
    // Code that handled it as zero-terminated text would lose the last four bytes, and both the
    // length and the content checks below would notice.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x01') + QByteArray(1, '\0') + "fim";
    TAnexo forAll{QStringLiteral("PENDENCIAS.PDF"), writeFile(QStringLiteral("PENDENCIAS.PDF"), pdf), {}, 0};
    // The last field selects the entity: 0 sends the file to everyone, 11 to Beta alone. The text
    // has 7 characters but 8 bytes, because "ó" takes two in UTF-8, hence the 8 expected for its
    // stored length.
    TAnexo onlyBeta{QStringLiteral("beta.txt"), writeFile(QStringLiteral("beta.txt"), "só Beta"), {}, 11};

    TEntidade alfa(10), beta(11);
    for (TEntidade* e : {&alfa, &beta}) {
        // Both entities start with the same attachment list. Beta's message must still end in
        // "PENDENCIAS.PDF; beta.txt", so the name of an attachment meant for one entity has to be
        // added to that entity's list and must not appear in Alfa's.
        e->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QStringLiteral("PENDENCIAS.PDF"));
        e->adicionarTag(QStringLiteral("<RAZAO_SOCIAL_FORNECEDOR>"), e == &alfa ? QStringLiteral("Alfa") : QStringLiteral("Beta"));
    }
    TListaNotificacoes lista;
    lista.push_back(notification(&alfa, QStringLiteral("Fornecedor Alfa"), QStringLiteral("vendas@alfa.com.br;Novo@Alfa.com.br")));
    lista.push_back(notification(&beta, QStringLiteral("Fornecedor Beta"), QStringLiteral("fin@beta.com.br")));
    for (auto& n : lista) {
        // Both notifications receive both attachments, including the one that is not Alfa's. The
        // caller does no filtering; the expected result is one attachment row for entity 10 and
        // two for entity 11.
        n->ListaAnexos.add(forAll);
        n->ListaAnexos.add(onlyBeta);
    }
    notify::gravarEmailsEntidade(lista, 2);
    QStringList errors;
    EXPECT_TRUE(notify::notificar(lista, [&](const QString& e) { errors << e; }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    EXPECT_EQ(rows("SELECT ID_PROCESSO_NOTIFICACAO, USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM,"
                   " ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA FROM ORVIK__NOTIFICACAO ORDER BY ID_NOTIFICACAO"),
              (QStringList{
                  "2|COMPRADOR|E|compras@empresa.com.br|vendas@alfa.com.br;Novo@Alfa.com.br|Pendências de Alfa|"
                  "Prezado Alfa, seguem PENDENCIAS.PDF.|0|ORVIK_MAT.PROCESSO_COMPRA|10|1",
                  "2|COMPRADOR|E|compras@empresa.com.br|fin@beta.com.br|Pendências de Beta|"
                  "Prezado Beta, seguem PENDENCIAS.PDF; beta.txt.|0|ORVIK_MAT.PROCESSO_COMPRA|11|1",
              }));
    EXPECT_EQ(rows("SELECT N.CHAVE, A.NOME_ARQUIVO, LENGTH(A.ANEXO) FROM ORVIK__NOTIFICACAO_ANEXO A"
                   " JOIN ORVIK__NOTIFICACAO N ON N.ID_NOTIFICACAO = A.ID_NOTIFICACAO ORDER BY A.ID_NOTIFICACAO_ANEXO"),
              (QStringList{QStringLiteral("10|PENDENCIAS.PDF|%1").arg(pdf.size()), QStringLiteral("11|PENDENCIAS.PDF|%1").arg(pdf.size()),
                           QStringLiteral("11|beta.txt|8")}));
    EXPECT_EQ(blob("SELECT ANEXO FROM ORVIK__NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO LIMIT 1"), pdf);

    // The typed address is registered once, in lower case, as a purchasing address; known ones are not.
    EXPECT_EQ(rows("SELECT ID_ENTIDADE, TIPO_MAIL, EMAIL FROM ORVIK_VEN__ENTIDADE_EMAIL WHERE ID_ENTIDADE_EMAIL > 7"
                   " ORDER BY ID_ENTIDADE_EMAIL"),
              (QStringList{"10|CP|novo@alfa.com.br", "11|CP|fin@beta.com.br"}));
    notify::gravarEmailsEntidade(lista, 2);
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_VEN__ENTIDADE_EMAIL"), QStringLiteral("9"));
}

TEST_F(Writer, anEarlierFailureIsNotReportedAsSuccess)
{
    // The first notification loses its attachment file, the second cannot be written at all, the last
    // is fine: every failure is told and the send as a whole did not succeed.
    exec("CREATE TRIGGER falha BEFORE INSERT ON ORVIK__NOTIFICACAO WHEN NEW.DESTINATARIO LIKE '%recusado%'"
         " BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END;");
    TEntidade alfa(10), beta(11), gama(12);
    TListaNotificacoes lista;
    lista.push_back(notification(&alfa, QStringLiteral("Fornecedor Alfa"), QStringLiteral("vendas@alfa.com.br")));
    // The file is never created, so reading it fails. The entity number 10 matches Alfa; with
    // another number the attachment would not concern this notification and the failure would not
    // be provoked.
    lista.back()->ListaAnexos.add(TAnexo{QStringLiteral("sumiu.pdf"), dir_.filePath(QStringLiteral("sumiu.pdf")), {}, 10});
    // The recipient contains "recusado", which makes the trigger abort this insert while those of
    // its neighbours go through. The failure thus falls in the middle of the list, with a good
    // notification still to come.
    lista.push_back(notification(&beta, QStringLiteral("Fornecedor Beta"), QStringLiteral("recusado@beta.com.br")));
    lista.push_back(notification(&gama, QStringLiteral("Fornecedor Gama"), QStringLiteral("gama@gama.com.br")));
    QStringList errors;
    EXPECT_FALSE(notify::notificar(lista, [&](const QString& e) { errors << e; }));
    // An assertion that stops the test is needed here, since the lines below index errors[0] and
    // errors[1].
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Erro ao gerar Anexo Notificação. Erro: "))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("sumiu.pdf")));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Erro ao gerar Notificação. Erro: "))) << errors[1].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("gravação recusada")));
    // The rows that could be written stay, the one without its file too.
    EXPECT_EQ(rows("SELECT CHAVE FROM ORVIK__NOTIFICACAO ORDER BY ID_NOTIFICACAO"), (QStringList{"10", "12"}));
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK__NOTIFICACAO_ANEXO"), QStringLiteral("0"));

    // A new send after a failed one must report success again, so the failure may not linger
    // between calls. The trigger is still in place, but this recipient does not match its pattern.
    TListaNotificacoes fine;
    fine.push_back(notification(&gama, QStringLiteral("Fornecedor Gama"), QStringLiteral("gama@gama.com.br")));
    EXPECT_TRUE(notify::notificar(fine, [](const QString&) {}));
}

} // namespace
