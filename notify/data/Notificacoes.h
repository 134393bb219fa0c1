#pragma once
// The notification data the composer and its callers hand each other: substitution tags, recipient
// entities with their tags, attachments, and the notifications being written.
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

// One substitution tag: every occurrence of variavel (e.g. "<RAZAO_SOCIAL_FORNECEDOR>") becomes valor.
class TTag {
public:
    TTag() = default;
    TTag(const QVariant& variavel, const QVariant& valor) : variavel(variavel), valor(valor) {}
    QVariant variavel;
    QVariant valor;
};

// A recipient entity with its tags in the order added; owns them.
class TEntidade {
public:
    TEntidade() = default;
    explicit TEntidade(const QVariant& id) : idEntidade(id) {}
    TEntidade(const TEntidade&) = delete;
    TEntidade& operator=(const TEntidade&) = delete;

    QVariant idEntidade;
    std::vector<std::unique_ptr<TTag>> ListaTags;

    // Takes ownership of the tag.
    void adicionarTag(TTag* tag);
    void adicionarTag(const QVariant& variavel, const QVariant& valor);
    // The tag listed under that text (letter case ignored), or null.
    TTag* tag(const QString& variavel) const;
};

// The caller's entities, listed under their id as text, in the order added (not owned).
class TListaEntidades {
public:
    void add(const QString& chave, TEntidade* entidade) { items_.emplace_back(chave, entidade); }
    TEntidade* find(const QString& chave) const;
    int count() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    const std::vector<std::pair<QString, TEntidade*>>& items() const { return items_; }

private:
    std::vector<std::pair<QString, TEntidade*>> items_;
};

class TAnexo {
public:
    QString nomeArquivo;      // file name without folder
    QString caminhoArquivo;   // full path as chosen
    QString tamanhoArquivo;   // formatted size
    qint64 idEntidade = 0;    // 0: for every entity; else only for that entity
};

// Attachments by file name, in the order added; owns its entries.
class TListaAnexos {
public:
    TListaAnexos() = default;
    TListaAnexos(const TListaAnexos& other) { *this = other; }
    TListaAnexos& operator=(const TListaAnexos& other);

    bool contains(const QString& nome) const { return find(nome) != nullptr; }
    TAnexo* find(const QString& nome) const;
    void add(const TAnexo& anexo);   // a copy
    void remove(const QString& nome);
    int count() const { return int(items_.size()); }
    const std::vector<std::unique_ptr<TAnexo>>& items() const { return items_; }

private:
    std::vector<std::unique_ptr<TAnexo>> items_;
};

// One notification to be written.
class TNotificacoes {
public:
    QVariant chave;           // the recipient's entity id
    QVariant tabela;
    QVariant remetente;
    QVariant destinatario;    // one or more addresses separated by ";"
    QVariant assunto;
    QVariant mensagem;
    QVariant nome;            // the recipient's name
    QVariant codigoEmpresa;
    QVariant idProcesso;
    TListaAnexos ListaAnexos;
    TEntidade* Entidade = nullptr;
    QVariant idNotificacao;   // the queue's id, once written
};

// The notifications of one send, keyed by chave as text, in grid order.
using TListaNotificacoes = std::vector<std::unique_ptr<TNotificacoes>>;
