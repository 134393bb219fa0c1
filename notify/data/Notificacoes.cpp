/*
 * Searches the tag, entity and attachment lists linearly in insertion order, so the first of equal
 * entries wins; tag and attachment names ignore letter case, entity keys do not.
 */
#include "notify/data/Notificacoes.h"

void TEntidade::adicionarTag(TTag* tag)
{
    ListaTags.emplace_back(tag);
}

void TEntidade::adicionarTag(const QVariant& variavel, const QVariant& valor)
{
    ListaTags.push_back(std::make_unique<TTag>(variavel, valor));
}

TTag* TEntidade::tag(const QString& variavel) const
{
    for (const auto& t : ListaTags)
        if (t->variavel.toString().compare(variavel, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

TEntidade* TListaEntidades::find(const QString& chave) const
{
    for (const auto& [k, e] : items_)
        if (k == chave)
            return e;
    return nullptr;
}

TListaAnexos& TListaAnexos::operator=(const TListaAnexos& other)
{
    // Assigning a list to itself must leave early, as clearing it would destroy the entries to be
    // copied.
    if (this == &other)
        return *this;
    items_.clear();
    // Each entry is copied, so the two lists share no attachment.
    for (const auto& a : other.items_)
        add(*a);
    return *this;
}

TAnexo* TListaAnexos::find(const QString& nome) const
{
    for (const auto& a : items_)
        if (a->nomeArquivo.compare(nome, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

void TListaAnexos::add(const TAnexo& anexo)
{
    items_.push_back(std::make_unique<TAnexo>(anexo));
}

void TListaAnexos::remove(const QString& nome)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if ((*it)->nomeArquivo.compare(nome, Qt::CaseInsensitive) == 0) {
            // Leaves at once because erasing invalidates the iterator; a second entry with that
            // name stays.
            items_.erase(it);
            return;
        }
}
