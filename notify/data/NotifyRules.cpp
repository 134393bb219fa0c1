/*
 * Turns the caller's entities into addressed recipients, checks the composed notifications and
 * writes them with their attachments to the database. The e-mail type derived from the process
 * decides which stored addresses are read and under which type new ones are registered. Validation
 * reports only the first problem as text and changes nothing, while writing reports each failure
 * through a callback and carries on with the rest. Tags are substituted at the moment a
 * notification is written, so the lists keep the unexpanded subject and message.
 */
#include "notify/data/NotifyRules.h"

#include "platform/db/Database.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace notify {

QString tipoEmailDoProcesso(int idProcesso, const QString& outro)
{
    return idProcesso == 1 ? QStringLiteral("FI") : idProcesso == 2 ? QStringLiteral("CP") : outro;
}

// The constant ORDEM sorts the process default (1) ahead of the user's own addresses (2). UNION
// drops only rows equal in both columns, so an address found by both halves appears twice. The
// result columns take their names from the first SELECT, so the user's addresses also arrive as
// REMETENTE_DEFAULT.
QStringList remetentesSql()
{
    return {
        QStringLiteral("SELECT 1 ORDEM, P.REMETENTE_DEFAULT"),
        QStringLiteral("  FROM ORVIK.PROCESSO_NOTIFICACAO P"),
        QStringLiteral(" WHERE P.ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 2 ORDEM, EM.EMAIL"),
        QStringLiteral("  FROM ORVIK_VEN.ENTIDADE_EMAIL EM, ORVIK_RH.FUNCIONARIO F"),
        QStringLiteral(" WHERE EM.ID_ENTIDADE = F.ID_ENTIDADE"),
        QStringLiteral("   AND TRIM(F.USERNAME) = :USUARIO"),
        QStringLiteral(" ORDER BY 1"),
    };
}

// Takes the first row of the sorted list: the process default if the process has a row, otherwise
// one of the user's addresses, or empty text when neither exists. The SQL trims only the stored
// user name, so usuario should come without padding.
QString remetentePadrao(int idProcesso, const QString& usuario)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(remetentesSql());
    q.paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(idProcesso);
    q.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).asString();
}

// Runs one query per entity and keeps the order of the list. The left join returns a row even for
// an entity without addresses, so such an entity stays in the result with an empty email; only an
// id with no entity row is left out.
std::vector<Destinatario> destinatarios(const TListaEntidades& lista, int idProcesso)
{
    const QString tipo = tipoEmailDoProcesso(idProcesso, QStringLiteral("TODOS"));
    std::vector<Destinatario> out;
    for (const auto& [chave, entidade] : lista.items()) {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringList{
            QStringLiteral("SELECT e.codigo_entidade, e.nome, em.email, nvl(em.tipo_mail,'PE') tipo_mail"),
            QStringLiteral("  FROM ORVIK_VEN.ENTIDADE e"),
            QStringLiteral("  LEFT JOIN ORVIK_VEN.ENTIDADE_EMAIL em ON em.id_entidade = e.id_entidade"),
            QStringLiteral(" WHERE e.id_entidade = :id_entidade"),
            QStringLiteral(" ORDER BY em.id_entidade_email"),
        });
        q.paramByName(QStringLiteral("id_entidade")).setAsFloat(entidade->idEntidade.toDouble());
        q.open();
        if (q.eof())
            continue;
        // Code and name are the same on every joined row, so they are read once from the first,
        // before the loop moves on.
        Destinatario d;
        d.idEntidade = entidade->idEntidade.toDouble();
        d.codigo = q.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).value();
        d.nome = q.fieldByName(QStringLiteral("NOME")).asString();
        for (; !q.eof(); q.next()) {
            if (q.fieldByName(QStringLiteral("TIPO_MAIL")).asString() != tipo)
                continue;
            const QString email = q.fieldByName(QStringLiteral("EMAIL")).asString();
            // Addresses of the wanted type are joined in id order: A and then B give "A;B", with
            // no separator at either end.
            d.email = d.email.trimmed().isEmpty() ? email : d.email + QLatin1Char(';') + email;
        }
        out.push_back(std::move(d));
    }
    return out;
}

// A plausibility test for a single address: at least 8 characters, exactly one @, a dot somewhere
// and none of the listed characters. The semicolon is among those, so a list must be split before
// it is passed in.
bool validarEmail(const QString& email)
{
    static const QString proibidos = QStringLiteral("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&§!()][{}<>˜ˆ´ªº+¹²³");
    const int n = int(email.size());
    if (n < 8 || email.count(QLatin1Char('@')) != 1 || !email.contains(QLatin1Char('.')))
        return false;
    const auto edge = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('@'); };
    if (edge(email.front()) || edge(email.back()))
        return false;
    // The edge test above guarantees that the @ is neither first nor last, so both neighbours
    // exist.
    const int at = int(email.indexOf(QLatin1Char('@')));
    if (email.at(at - 1) == QLatin1Char('.') || email.at(at + 1) == QLatin1Char('.'))
        return false;
    for (QChar c : email)
        if (proibidos.contains(c))
            return false;
    return true;
}

// Tags are applied in list order, each to the result of the one before. With <A> giving "<B>" and
// <B> giving "x", the text "<A>" therefore ends as "x", but with the two tags swapped it ends as
// "<B>".
QString SubstituiVariavelMensagem(const std::vector<std::unique_ptr<TTag>>& tags, const QString& mensagemOriginal)
{
    QString m = mensagemOriginal;
    for (const auto& t : tags) {
        const QString v = t->variavel.toString();
        // An empty search text would match between all characters and insert the value everywhere,
        // so such a tag is skipped.
        if (!v.isEmpty())
            m.replace(v, t->valor.toString(), Qt::CaseInsensitive);
    }
    return m;
}

// Gives -1 for a missing path and for a folder, which keeps both apart from an empty file of size
// 0.
qint64 TamanhoArquivoBytes(const QString& arquivo)
{
    const QFileInfo f(arquivo);
    return f.exists() && f.isFile() ? f.size() : -1;
}

// The limits are exclusive: 1024 is still shown in bytes, while 1536 is divided to 1.5 and shown
// in Kb.
QString tamanhoFormatado(qint64 n)
{
    const double v = double(n);
    if (n > 1073741824)
        return db::formatNumber(v / 1073741824.0, QStringLiteral("#.## Gb"));
    if (n > 1048576)
        return db::formatNumber(v / 1048576.0, QStringLiteral("#.## Mb"));
    if (n > 1024)
        return db::formatNumber(v / 1024.0, QStringLiteral("#.## Kb"));
    return db::formatNumber(v, QStringLiteral("#.## bytes"));
}

QString getTamanhoArquivoFormatado(const QString& caminho)
{
    return tamanhoFormatado(TamanhoArquivoBytes(caminho));
}

// Empty text means that every notification passed. The checks run in the order message, sender,
// subject, address, and the first failure ends the whole run. Only the message is trimmed first,
// so a message of blanks counts as missing.
QString validarListaDeEmail(const TListaNotificacoes& lista)
{
    for (const auto& n : lista) {
        const QString entidade = n->chave.toString() + QStringLiteral(" - ") + n->nome.toString() + QLatin1Char('!');
        if (n->mensagem.toString().trimmed().isEmpty())
            return QStringLiteral("É Necessário Informar uma Mensagem para a Entidade: ") + entidade;
        if (n->remetente.toString().isEmpty())
            return QStringLiteral("É Necessário Informar o Remetente para a Entidade: ") + entidade;
        if (n->assunto.toString().isEmpty())
            return QStringLiteral("É Necessário Informar o Assunto para a Entidade: ") + entidade;
        const QString destinatario = n->destinatario.toString();
        if (destinatario.isEmpty())
            return QStringLiteral("É Necessário informar o Email para a Entidade: ") + entidade;
        // Empty parts are kept by the split, so a trailing semicolon, as in "A;", yields an empty
        // second part and is reported as invalid.
        for (const QString& parte : destinatario.split(QLatin1Char(';')))
            if (!validarEmail(parte))
                return QStringLiteral("Email Inválido para a Entidade: ") + entidade;
    }
    return {};
}

// Registers each address that the entity does not yet have under the process's type. Every address
// has its own try block, so a failure does not stop the ones after it.
void gravarEmailsEntidade(const TListaNotificacoes& lista, int idProcesso)
{
    const QString tipo = tipoEmailDoProcesso(idProcesso, QStringLiteral("PE"));
    for (const auto& n : lista) {
        QString texto = n->destinatario.toString().trimmed() + QLatin1Char(';');
        texto.remove(QLatin1Char('\r'));
        texto.remove(QLatin1Char('\n'));
        // The attached entity's id takes precedence; the notification's key serves only when there
        // is no entity.
        const QVariant idEntidade = n->Entidade ? n->Entidade->idEntidade : n->chave;
        for (const QString& parte : texto.split(QLatin1Char(';'))) {
            const QString email = parte.trimmed();
            if (email.isEmpty())
                continue;
            try {
                db::Query existe;
                existe.setSql(QStringList{
                    QStringLiteral("SELECT 1 FROM ORVIK_VEN.ENTIDADE_EMAIL"),
                    QStringLiteral(" WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = :TIPO_MAIL"),
                    QStringLiteral("   AND LOWER(EMAIL) = LOWER(:EMAIL)"),
                });
                existe.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(idEntidade.toDouble());
                existe.paramByName(QStringLiteral("TIPO_MAIL")).setAsString(tipo);
                existe.paramByName(QStringLiteral("EMAIL")).setAsString(email);
                existe.open();
                // The search ignores letter case and the insert stores lower case, so an address
                // differing only in case is not added again.
                if (!existe.eof())
                    continue;
                db::Query insere;
                insere.setSql(QStringList{
                    QStringLiteral("INSERT INTO ORVIK_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"),
                    QStringLiteral("VALUES (ORVIK_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, LOWER(:EMAIL))"),
                });
                insere.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(idEntidade.toDouble());
                insere.paramByName(QStringLiteral("TIPO_MAIL")).setAsString(tipo);
                insere.paramByName(QStringLiteral("EMAIL")).setAsString(email);
                insere.execSql();
            } catch (const std::exception&) {
                // The address stays unregistered; the notification is written all the same.
            }
        }
    }
}

namespace {

// The sequence name is placed in the SQL as text, since identifiers cannot be bound; pass only
// names fixed in the program.
double proximoId(const QString& sequencia)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT %1.NEXTVAL ID FROM DUAL").arg(sequencia));
    q.open();
    return q.field(0).asFloat();
}

QString mensagemDe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Tags are expanded in the subject and the message only; sender and recipient are written as they
// stand. The creation date and user come from the database, not from this machine.
void gravarNotificacao(const TNotificacoes& n, double id, const std::vector<std::unique_ptr<TTag>>& tags)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("INSERT INTO orvik.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao,"),
        QStringLiteral("       tipo, remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa)"),
        QStringLiteral("VALUES (:id_notificacao, :id_processo_notificacao, sysdate, trim(user),"),
        QStringLiteral("       'E', :remetente, :destinatario, :assunto, :mensagem, 0, :tabela, :chave, :codigo_empresa)"),
    });
    q.paramByName(QStringLiteral("id_notificacao")).setAsFloat(id);
    q.paramByName(QStringLiteral("id_processo_notificacao")).setAsFloat(n.idProcesso.toDouble());
    q.paramByName(QStringLiteral("remetente")).setAsString(n.remetente.toString());
    q.paramByName(QStringLiteral("destinatario")).setAsString(n.destinatario.toString());
    q.paramByName(QStringLiteral("assunto")).setAsString(SubstituiVariavelMensagem(tags, n.assunto.toString()));
    q.paramByName(QStringLiteral("mensagem")).setAsString(SubstituiVariavelMensagem(tags, n.mensagem.toString()));
    q.paramByName(QStringLiteral("tabela")).setAsString(n.tabela.toString());
    q.paramByName(QStringLiteral("chave")).setAsFloat(n.chave.toDouble());
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(n.codigoEmpresa.toDouble());
    q.execSql();
}

void gravarAnexo(double idNotificacao, const TAnexo& a)
{
    // The file is read now, not when it was chosen, so it must still be at its path. Its whole
    // content is held in memory for the insert.
    QFile f(a.caminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DatabaseError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(a.caminhoArquivo, f.errorString()));
    const QByteArray conteudo = f.readAll();
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("INSERT INTO orvik.notificacao_anexo (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"),
        QStringLiteral("VALUES (ORVIK.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)"),
    });
    q.paramByName(QStringLiteral("ID_NOTIFICACAO")).setAsFloat(idNotificacao);
    q.paramByName(QStringLiteral("ANEXO")).setAsBlob(conteudo);
    q.paramByName(QStringLiteral("NOME_ARQUIVO")).setAsString(a.nomeArquivo);
    q.execSql();
}

} // namespace

// Writes what it can and returns true only if nothing failed. onError must hold a callable,
// because calling an empty std::function would throw out of the handler before the commit.
bool notificar(const TListaNotificacoes& lista, const std::function<void(const QString&)>& onError)
{
    // One transaction: a sending service never sees a notification before its attachments.
    db::Transaction tx(db::Database::named());
    bool tudo = true;
    static const std::vector<std::unique_ptr<TTag>> semTags;
    for (const auto& n : lista) {
        const qint64 idEntidade = n->Entidade ? n->Entidade->idEntidade.toLongLong() : n->chave.toLongLong();
        QList<const TAnexo*> anexos;
        QStringList nomes;
        for (const auto& a : n->ListaAnexos.items())
            if (a->idEntidade == 0 || a->idEntidade == idEntidade) {
                anexos << a.get();
                nomes << a->nomeArquivo;
            }
        // The attachment names must be in the tag before gravarNotificacao expands it. The value
        // is overwritten for each notification, so entities without the tag are left alone and a
        // reused entity gets the current names.
        if (n->Entidade)
            if (TTag* t = n->Entidade->tag(QStringLiteral("<LISTA_ANEXO>")))
                t->valor = nomes.join(QStringLiteral("; "));
        // The shared empty list lets both branches yield a reference; a vector of unique_ptr could
        // not be copied into a temporary.
        const auto& tags = n->Entidade ? n->Entidade->ListaTags : semTags;
        double id = 0;
        try {
            id = proximoId(QStringLiteral("ORVIK.SQ_NOTIFICACAO"));
            gravarNotificacao(*n, id, tags);
            // Set only after the insert succeeded, so a failed notification keeps its previous
            // value.
            n->idNotificacao = qint64(id);
        } catch (const std::exception& e) {
            tudo = false;
            onError(QStringLiteral("Erro ao gerar Notificação. Erro: ") + mensagemDe(e));
            // Without its notification row there is no parent for the attachments, so they are
            // skipped too.
            continue;
        }
        for (const TAnexo* a : anexos) {
            try {
                gravarAnexo(id, *a);
            } catch (const std::exception& e) {
                // A failed attachment leaves the notification and its other attachments in place;
                // only the return value and the message show it.
                tudo = false;
                onError(QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ") + mensagemDe(e));
            }
        }
    }
    // The commit runs even after reported errors, so the entries that succeeded are kept when the
    // result is false.
    tx.commit();
    return tudo;
}

} // namespace notify
