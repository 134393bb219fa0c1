// Word lists of the demo data.
#include "erpdb/DemoCatalog.h"

namespace erpdb::demo {

// The vector is built on the first call and then lives until the program ends, so callers may keep
// the reference, a City or its text pointers without copying. C++ runs a local static's
// initialiser once, even when threads race for the first call. The other lists below use the same
// pattern.
const std::vector<City>& cities()
{
    // Fields go by position: name, state, area code. The code is text, and neither it nor the
    // state identifies a city: the first four rows all share "47" and "SC". Rng::pick gives each
    // row equal weight, so a draw over these 24 rows lands in SP 7 times in 24 on average, and
    // repeating a row would double its share.
    static const std::vector<City> v = {
        {"Blumenau", "SC", "47"},       {"Joinville", "SC", "47"},     {"Brusque", "SC", "47"},
        {"Jaraguá do Sul", "SC", "47"}, {"Florianópolis", "SC", "48"}, {"Caxias do Sul", "RS", "54"},
        {"Porto Alegre", "RS", "51"},   {"Novo Hamburgo", "RS", "51"}, {"Curitiba", "PR", "41"},
        {"Londrina", "PR", "43"},       {"Maringá", "PR", "44"},       {"São Paulo", "SP", "11"},
        {"Campinas", "SP", "19"},       {"Sorocaba", "SP", "15"},      {"Ribeirão Preto", "SP", "16"},
        {"Guarulhos", "SP", "11"},      {"Belo Horizonte", "MG", "31"}, {"Contagem", "MG", "31"},
        {"Rio de Janeiro", "RJ", "21"}, {"Goiânia", "GO", "62"},       {"Americana", "SP", "19"},
        {"Franca", "SP", "16"},         {"Recife", "PE", "81"},        {"Fortaleza", "CE", "85"},
    };
    return v;
}

const std::vector<const char*>& supplierWords()
{
    // Order and length are part of the generated result. Rng::pick turns a random number into an
    // index from 0 to size - 1, here 0 to 20, so inserting, removing or moving a word changes what
    // the same seed selects. The list must also keep at least one entry, because pick on an empty
    // vector would ask for the range 0 to -1.
    static const std::vector<const char*> v = {
        "Parafusos", "Tecelagem", "Malharia", "Aviamentos", "Tintas", "Embalagens", "Plásticos",
        "Metalúrgica", "Química", "Papelaria", "Distribuidora", "Comercial", "Ferragens", "Rolamentos",
        "Fiação", "Confecções", "Suprimentos", "Industrial", "Atacadista", "Borrachas", "Elétrica",
    };
    return v;
}

const std::vector<const char*>& placeWords()
{
    // Entries may be phrases and keep their own capitals: "do Vale" starts in lower case because
    // it reads as the continuation of a preceding word, so it doesn't stand alone as a name.
    static const std::vector<const char*> v = {
        "Catarinense", "Gaúcha", "Paulista", "Mineira", "do Vale", "Bandeirantes", "Sul Brasil",
        "Serra Azul", "Itajaí", "Paraná", "Atlântico", "Planalto", "Três Rios", "Santa Clara",
        "Nova Era", "Horizonte", "Boa Vista", "Primavera", "Cruzeiro", "União",
    };
    return v;
}

const std::vector<const char*>& familyNames()
{
    // Surnames only, 24 of them; with the 20 entries of firstNames() they allow 480 different full
    // names, so a larger set of people must repeat some.
    static const std::vector<const char*> v = {
        "Andrade", "Schmitt", "Oliveira", "Souza", "Bertoldi", "Pereira", "Hering", "Costa", "Zanella",
        "Almeida", "Ferreira", "Kuhn", "Martins", "Rocha", "Lima", "Carvalho", "Gonçalves", "Weber",
        "Barbosa", "Ribeiro", "Moraes", "Fischer", "Teixeira", "Cardoso",
    };
    return v;
}

const std::vector<const char*>& firstNames()
{
    // The accented letters are UTF-8 in this source, so "João" is 4 characters but 5 bytes. Code
    // that turns these pointers into a QString has to decode UTF-8, and a length check on the
    // bytes counts too many.
    static const std::vector<const char*> v = {
        "Ana", "Bruno", "Carla", "Daniel", "Eduarda", "Felipe", "Gabriela", "Henrique", "Isabela",
        "João", "Karina", "Lucas", "Mariana", "Natália", "Otávio", "Paula", "Rafael", "Sabrina",
        "Tiago", "Vanessa",
    };
    return v;
}

const std::vector<const char*>& streets()
{
    // Each entry carries its own street type (Rua, Avenida or Rodovia) and no house number, so a
    // caller must not prepend a type.
    static const std::vector<const char*> v = {
        "Rua XV de Novembro", "Avenida Brasil", "Rua das Indústrias", "Rua Sete de Setembro",
        "Avenida Getúlio Vargas", "Rua Itajaí", "Rodovia BR-470", "Rua São Paulo", "Avenida das Nações",
        "Rua Marechal Deodoro", "Rua Dr. Blumenau", "Avenida Santos Dumont",
    };
    return v;
}

// Two-level table: a family fixes the lot flag, kind and IPI percentage for everything below it,
// while each group sets the unit and the price range.
const std::vector<FamilySpec>& catalog()
{
    // Within a group every base goes with every variant, joined by a blank: "Parafuso sextavado"
    // and "M4 x 20 mm" give "Parafuso sextavado M4 x 20 mm", and the first group's 4 bases and 8
    // variants allow 32 names. A new variant must therefore make sense after each base. The two
    // closing numbers are the minimum and maximum price per unit, in that order; swapping them
    // still compiles. The range belongs to the whole group, so an M16 screw isn't necessarily
    // dearer than an M4. In the 'P' family the variants are colours, since sizes are held as
    // separate products of a material.
    static const std::vector<FamilySpec> v = {
        {"Fixadores", false, 'M', 5,
         {{"Parafusos", {"Parafuso sextavado", "Parafuso Allen cabeça cilíndrica", "Parafuso auto-atarraxante",
                         "Parafuso francês"},
           {"M4 x 20 mm", "M5 x 25 mm", "M6 x 30 mm", "M8 x 30 mm", "M8 x 50 mm", "M10 x 40 mm", "M12 x 60 mm",
            "M16 x 80 mm"},
           "PC", 0.08, 2.50},
          {"Porcas e arruelas", {"Porca sextavada", "Porca travante nylon", "Arruela lisa", "Arruela de pressão"},
           {"M4", "M5", "M6", "M8", "M10", "M12", "M16"}, "PC", 0.03, 0.90}}},
        {"Tecidos", false, 'M', 0,
         {{"Planos", {"Tecido brim", "Tecido sarja", "Tecido tricoline", "Tecido oxford", "Tecido jeans"},
           {"200g azul marinho", "240g preto", "300g azul marinho", "300g caqui", "260g branco", "180g cinza mescla"},
           "M", 11.0, 38.0},
          {"Malhas", {"Malha PV", "Malha piquet", "Malha moletom", "Malha dry fit"},
           {"160g preta", "180g branca", "200g vermelha", "220g verde bandeira", "180g azul royal"}, "KG", 28.0, 62.0}}},
        {"Aviamentos", false, 'M', 10,
         {{"Botões e zíperes", {"Botão de poliéster 4 furos", "Botão de pressão", "Zíper de nylon", "Zíper metálico"},
           {"12 mm preto", "15 mm branco", "18 cm azul", "20 cm preto", "60 cm marfim"}, "UN", 0.05, 2.80},
          {"Linhas e etiquetas", {"Linha de costura poliéster", "Etiqueta bordada", "Elástico chato", "Viés"},
           {"cone 5000 m preta", "cone 5000 m branca", "tamanho único", "25 mm branco", "30 mm preto"}, "RL", 3.5, 28.0}}},
        {"Químicos e tintas", true, 'M', 15,
         {{"Tintas", {"Tinta epóxi", "Tinta esmalte sintético", "Primer anticorrosivo", "Verniz poliuretano"},
           {"cinza platina", "branco neve", "preto fosco", "azul segurança", "amarelo segurança"}, "L", 24.0, 95.0},
          {"Solventes e adesivos", {"Thinner", "Adesivo de contato", "Desengraxante industrial", "Cola PVA"},
           {"uso geral", "alto desempenho", "base água"}, "L", 9.0, 48.0}}},
        {"Embalagens", false, 'M', 10,
         {{"Caixas e sacos", {"Caixa de papelão ondulado", "Saco plástico", "Envelope de segurança", "Saco de ráfia"},
           {"30 x 20 x 15 cm", "40 x 30 x 25 cm", "60 x 40 x 40 cm", "pequeno", "médio", "grande"}, "UN", 0.30, 6.50},
          {"Fitas e filmes", {"Fita adesiva transparente", "Fita crepe", "Filme stretch", "Fita de arquear"},
           {"48 mm x 100 m", "19 mm x 50 m", "500 mm x 25 micras", "12 mm"}, "RL", 2.5, 45.0}}},
        {"Escritório e informática", false, 'M', 10,
         {{"Papelaria", {"Papel sulfite A4", "Caneta esferográfica", "Pasta suspensa", "Bloco de anotações"},
           {"75 g resma 500 folhas", "azul caixa 50", "kraft", "pautado 100 folhas"}, "CX", 8.0, 32.0},
          {"Informática", {"Cartucho de toner", "Mouse óptico USB", "Teclado ABNT2", "Pen drive"},
           {"preto", "32 GB", "sem fio", "padrão"}, "UN", 19.0, 420.0}}},
        {"Manutenção industrial", false, 'M', 5,
         {{"Rolamentos e correias", {"Rolamento rígido de esferas", "Correia em V", "Mancal", "Retentor"},
           {"6204 2RS", "6205 ZZ", "A-42", "B-55", "UCP 205", "35 x 52 x 7"}, "PC", 6.0, 180.0},
          {"Lubrificantes", {"Óleo lubrificante ISO 68", "Graxa de lítio", "Óleo de corte solúvel"},
           {"balde 20 L", "pote 500 g", "tambor 200 L"}, "UN", 35.0, 1900.0}}},
        {"Alimentos e copa", true, 'M', 0,
         {{"Copa", {"Café torrado e moído", "Açúcar cristal", "Chá mate", "Leite em pó"},
           {"pacote 500 g", "pacote 1 kg", "caixa 25 saquinhos", "lata 400 g"}, "UN", 4.5, 32.0}}},
        {"Uniformes e EPIs", false, 'P', 0,
         {{"Uniformes", {"Camisa polo uniforme", "Calça brim uniforme", "Jaleco de algodão", "Camiseta manga curta"},
           {"azul marinho", "cinza", "branco", "verde"}, "UN", 22.0, 89.0},
          {"Calçados de segurança", {"Bota de segurança bico de aço", "Sapato de segurança", "Botina de couro"},
           {"preta", "marrom"}, "PAR", 65.0, 210.0}}},
        {"Serviços", false, 'S', 0,
         {{"Manutenção e serviços", {"Serviço de manutenção predial", "Serviço de calibração de instrumentos",
                                    "Serviço de lavanderia industrial", "Consultoria em segurança do trabalho",
                                    "Frete de transferência"},
           {"mensal", "avulso", "por hora técnica"}, "UN", 150.0, 4800.0}}},
    };
    return v;
}

const std::vector<const char*>& followUpRemarks()
{
    // Complete sentences with their own punctuation, some containing a semicolon, so text built
    // from them shouldn't be split on that character.
    static const std::vector<const char*> v = {
        "Fornecedor informou atraso na produção por falta de matéria-prima.",
        "Contato por telefone com o vendedor, que confirmou o embarque para a próxima semana.",
        "Transportadora relatou avaria parcial da carga; aguardando reposição das peças danificadas.",
        "Solicitada antecipação da entrega de parte dos itens para atender pedido urgente da produção.",
        "Nota fiscal emitida com divergência de preço em relação à ordem; fornecedor vai emitir carta de correção.",
        "Entrega programada em duas parcelas conforme negociação com o comercial do fornecedor.",
        "Aguardando confirmação do setor de qualidade para liberação do lote recebido.",
        "Fornecedor em férias coletivas até o fim do mês; entregas retomadas após o retorno.",
        "Cobrado novamente por e-mail; sem resposta até o momento.",
        "Pedido confirmado pelo fornecedor com nova previsão informada no portal.",
    };
    return v;
}

const std::vector<const char*>& writeOffReasons()
{
    // The longest entry, "SALDO CANCELADO P/ FORNECEDOR", has 29 characters, one below the limit
    // of 30 given in the header. Accents are left out ("PRECO NAO MANTIDO"), which keeps the byte
    // count equal to the character count; new reasons should follow both rules.
    static const std::vector<const char*> v = {
        "SALDO CANCELADO P/ FORNECEDOR", "ITEM FORA DE LINHA", "COMPRA SUBSTITUIDA",
        "PRECO NAO MANTIDO", "ENTREGA PARCIAL ACEITA", "NAO HA MAIS NECESSIDADE",
    };
    return v;
}

} // namespace erpdb::demo
