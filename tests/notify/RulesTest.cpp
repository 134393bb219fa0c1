// The composer's rules without the screen: the address check, tag replacement, size texts and the
// validation of a send.
#include "notify/data/NotifyRules.h"

#include "tests/framework/Printers.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AddressCheck, acceptsOrdinaryAddressesRefusesMalformedOnes)
{
    const struct {
        const char* email;
        bool ok;
    } cases[] = {
        {"vendas@fornecedor.com.br", true},
        {"a.b-c_d@x.io", true},
        {"a@b.com", false},                 // 7 characters
        {"ab@cd.ef", true},                 // 8
        {"vendas@@fornecedor.com", false},
        {"vendas@forn@ecedor.com", false},
        {"vendasfornecedor.com.br", false}, // no @
        {"vendas@fornecedorcombr", false},  // no dot
        {".vendas@fornecedor.com", false},
        {"vendas@fornecedor.com.", false},
        {"@vendasfornecedor.com", false},
        {"vendas@fornecedor.com@", false},
        {"vendas.@fornecedor.com", false},
        {"vendas@.fornecedor.com", false},
        {"joão@fornecedor.com.br", false},
        {"JOÃO@fornecedor.com.br", false},
        {"vendas@fornecedor.com;", false},
        {"ven das@fornecedor.com", true},   // a blank is not refused
        {" vendas@fornecedor.com", true},
        {"ven(das)@fornecedor.com", false},
        {"ven+das@fornecedor.com", false},
        {"venº@fornecedor.com.br", false},
        {"ven²@fornecedor.com.br", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notify::validarEmail(QString::fromUtf8(c.email)), c.ok) << c.email;
}

// Tags are applied one after the other in list order, each to the text left by the one before, and
// each replaces all its occurrences whatever their case.
TEST(TagReplacement, everyTagInOrderIgnoringCase)
{
    std::vector<std::unique_ptr<TTag>> tags;
    tags.push_back(std::make_unique<TTag>(QStringLiteral("<LISTA_ANEXO>"), QStringLiteral("PENDENCIAS.PDF; notas.txt")));
    tags.push_back(std::make_unique<TTag>(QStringLiteral("<NUMERO_ORDEM_COMPRA>"), QStringLiteral("2025/15")));
    tags.push_back(std::make_unique<TTag>(QStringLiteral("<AUSENTE>"), QStringLiteral("nunca")));
    // Shows the chaining: <a> becomes <B>, and the next tag turns that into "bê". With the two
    // tags swapped, "<B>" would remain in the text.
    tags.push_back(std::make_unique<TTag>(QStringLiteral("<A>"), QStringLiteral("<B>")));
    tags.push_back(std::make_unique<TTag>(QStringLiteral("<B>"), QStringLiteral("bê")));
    EXPECT_EQ(notify::SubstituiVariavelMensagem(
                  tags, QStringLiteral("Anexos: <lista_anexo>. Ordem <Numero_Ordem_Compra> e <NUMERO_ORDEM_COMPRA>; <a>")),
              QStringLiteral("Anexos: PENDENCIAS.PDF; notas.txt. Ordem 2025/15 e 2025/15; bê"));
    EXPECT_EQ(notify::SubstituiVariavelMensagem(tags, QStringLiteral("sem marcas")), QStringLiteral("sem marcas"));
}

// A unit is used up to and including 1024 of it, so 1024 stays in bytes and 1048576 reads "1024
// Kb". Decimals appear only when they survive rounding: 1536 / 1024 is "1,5", while 1025 / 1024 is
// about 1.001 and reads "1". Gb is the largest unit, and zero prints no digit.
TEST(SizeText, unitByMagnitudeWithCommaDecimals)
{
    // The qint64 casts make the products 64-bit; 1073741824 * 3 does not fit in a 32-bit int.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {-1, "-1 bytes"},
        {0, " bytes"},
        {1, "1 bytes"},
        {1024, "1024 bytes"},
        {1536, "1,5 Kb"},
        {1025, "1 Kb"},
        {1048576, "1024 Kb"},
        {1048576 + 1048576 / 4, "1,25 Mb"},
        {1073741824, "1024 Mb"},
        {qint64(1073741824) * 3 / 2, "1,5 Gb"},
        {qint64(1073741824) * 1000, "1000 Gb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notify::tamanhoFormatado(c.bytes), QString::fromUtf8(c.text)) << c.bytes;

    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.bin")));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(1536, 'x'));
    // Closing writes out the buffered bytes, so the size read by path below is the full 1536.
    f.close();
    EXPECT_EQ(notify::TamanhoArquivoBytes(f.fileName()), 1536);
    EXPECT_EQ(notify::getTamanhoArquivoFormatado(f.fileName()), QStringLiteral("1,5 Kb"));
    // This file is never created: -1 is the answer for a missing file, and the first row of the
    // table shows how it is formatted.
    EXPECT_EQ(notify::TamanhoArquivoBytes(dir.filePath(QStringLiteral("sumiu"))), -1);
}

TEST(SendValidation, firstIncompleteNotificationStopsWithItsWarning)
{
    // Key and name are fixed, which is why each warning ends in "10 - Fornecedor Alfa!".
    const auto make = [](const char* msg, const char* from, const char* subject, const char* to) {
        auto n = std::make_unique<TNotificacoes>();
        n->chave = 10;
        n->nome = QStringLiteral("Fornecedor Alfa");
        n->mensagem = QString::fromUtf8(msg);
        n->remetente = QString::fromUtf8(from);
        n->assunto = QString::fromUtf8(subject);
        n->destinatario = QString::fromUtf8(to);
        return n;
    };
    // Several rows leave more than one field wrong to pin the order of the checks: message,
    // sender, subject, address. The second row also lacks a subject and an address, yet only the
    // message is reported; blanks and line breaks alone count as no message. A trailing semicolon
    // leaves an empty last address, which is invalid.
    const struct {
        const char *msg, *from, *subject, *to, *warning;
    } cases[] = {
        {"Olá", "c@empresa.com", "Assunto", "vendas@alfa.com.br; outro@alfa.com.br", ""},
        {"  \n ", "c@empresa.com", "", "", "É Necessário Informar uma Mensagem para a Entidade: 10 - Fornecedor Alfa!"},
        {"Olá", "", "", "", "É Necessário Informar o Remetente para a Entidade: 10 - Fornecedor Alfa!"},
        {"Olá", "c@empresa.com", "", "x", "É Necessário Informar o Assunto para a Entidade: 10 - Fornecedor Alfa!"},
        {"Olá", "c@empresa.com", "A", "", "É Necessário informar o Email para a Entidade: 10 - Fornecedor Alfa!"},
        {"Olá", "c@empresa.com", "A", "vendas@alfa.com.br;", "Email Inválido para a Entidade: 10 - Fornecedor Alfa!"},
        {"Olá", "c@empresa.com", "A", "vendas@alfa.com.br;joão@alfa.com", "Email Inválido para a Entidade: 10 - Fornecedor Alfa!"},
    };
    for (const auto& c : cases) {
        TListaNotificacoes lista;
        // A valid notification goes first, so the warning can only come from a check that moves on
        // to the second. An empty result means the whole list passed.
        lista.push_back(make("Olá", "c@empresa.com", "A", "ok@alfa.com.br"));
        lista.push_back(make(c.msg, c.from, c.subject, c.to));
        EXPECT_EQ(notify::validarListaDeEmail(lista), QString::fromUtf8(c.warning)) << c.warning;
    }
}

} // namespace
