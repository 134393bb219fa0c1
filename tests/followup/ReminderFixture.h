/*
 * Builds the database that the reminder tests start from: SetUp passes the script made by data()
 * to createFile, so each test gets the same companies, levels, orders and history. The script
 * carries its dates as placeholders, which data() turns into the numbers given by day() before
 * handing it over. The tests compare exact ids, quantities and dates from these rows, so a changed
 * row can alter expectations in several of them. mailTo is a separate, later step, because it
 * needs the port of an SMTP peer that a derived class has started.
 */
#pragma once
// Late lines and their reminder history, with the clock pinned at 15/06/2025 12:00:00.
//
// Company 1 "Alfa" mails its reminders (levels -3, +1 with the buyer in copy, +7 also to gerente@alfa.com.br,
// default interval of 3 days); company 2 "Beta" queues them (one level, +1, copy to gerente@beta.com.br);
// company 3 has no levels. Supplier 200 buys from company 1, 201 too (its address is the one a test server
// refuses), 202 from company 2 (purchasing address of its entity), 203 from company 3.
//
// Item lines of supplier 200 (order: expected date): 1001 partial receipt (101: 10/06), 1002 fully received,
// 1003 not approved, 1004 written off (102), 1005 order not sent (103), 1006 (104: 20/06), 1007 (105: 17/06),
// 1008 and 1009 with future deliveries of 3 on 05/06 and 7 on 30/06, 2 and 3 received (106: 01/06),
// 1010 without any date (107), and on 108 (01/06): 1011 level 1 sent 13/06, 1012 level 1 sent 12/06, 1013 levels
// 1 and 2 sent 01/06 and 05/06, 1014 every level sent, 1015 level 1 failed 14/06, 1016 level 1 being sent now.
// 1017 is supplier 201's (201: 01/06), 1018 supplier 202's (301: 10/06), 1019 supplier 203's (302: 01/06).
#include "FollowUpFixture.h"

namespace followuptest {

class ReminderFixture : public testsupport::ErpFileFixture {
protected:
    // A derived class that overrides SetUp has to call this one before anything else, since mailTo
    // and the tests' own updates need these rows in place.
    void SetUp() override { createFile(data()); }

    // The item rows are chosen so that neighbouring cases differ in one fact. Items 1008 and 1009
    // both have deliveries of 3 on 05/06 and 7 on 30/06: with 2 received the first is still open,
    // with 3 received it is covered and 30/06 counts. The deliveries of 1009 are inserted with the
    // later date under the lower id, so taking them by id instead of by date would give a wrong
    // result.
    static QString data()
    {
        // Line breaks inside the level messages are data, so indenting those lines would put
        // blanks into the mails. Reminder 7 is reserved at 0.49 of the day, about 11:45, which is
        // some 14 minutes before the pinned noon. A failed reminder has its item row with ATIVO
        // NULL, while sent, queued and reserved ones have 1. The closing updates set the sequences
        // to the highest ids inserted by hand, so the next reminder gets 8, an id that tests look
        // up directly.
        QString sql = QStringLiteral(R"SQL(
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, FONE, ENDERECO, NUMERO, E_MAIL_COMPRADOR) VALUES
                (1, 'Alfa', '47 3333-0001', 'Rua A', '10', 'compras@alfa.com.br'),
                (2, 'Beta', '47 3333-0002', 'Rua B', '20', 'compras@beta.com.br'), (3, 'Gama', NULL, NULL, NULL, NULL);
            INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS, NO_UPDATE) VALUES ('COMPRADOR', 1, 0), ('ESTAGIARIO', 1, 1);
            INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('SO_BETA', 0);
            INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('SO_BETA', 2);
            INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE, DESCRICAO, MOEDA_NACIONAL) VALUES (1, 'Real', 1);
            INSERT INTO ORVIK_MAT__FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Fixacao');
            INSERT INTO ORVIK_MAT__GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Metal');
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA)
                VALUES (10, 'Parafuso', 1, 1, 'UN'), (20, 'Porca', 1, 1, 'UN'), (30, 'Arruela', 1, 1, 'UN'), (40, 'Rebite', 1, 1, 'CX');
            INSERT INTO ORVIK_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES
                (50, 200, 'Fornecedora A'), (51, 201, 'Fornecedora B'), (52, 202, 'Fornecedora C');
            INSERT INTO ORVIK_VEN__ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES
                (1, 50, 'CP', 'vendas@fornecedora.com.br'), (2, 52, 'CP', 'compras@fornecedorc.com.br'),
                (3, 52, 'FI', 'financeiro@fornecedorc.com.br');
            INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, E_MAIL) VALUES
                (200, 50, 'Fornecedora A', 'vendas@fornecedora.com.br'), (201, 51, 'Fornecedora B', 'recusa@fornecedorb.com.br'),
                (202, 52, 'Fornecedora C', 'outro@fornecedorc.com.br'), (203, NULL, 'Fornecedora D', NULL);
            INSERT INTO ORVIK__PROCESSO_NOTIFICACAO VALUES (2, 'Compras', 'compras@beta.com.br');
            INSERT INTO ORVIK__AUTO_TEXTO VALUES (8, 2, 'Pendências', 'Segue a relação.');
            INSERT INTO ORVIK_MAT__PARAMETRO_MATERIAIS (CODIGO_EMPRESA, UTILIZA_NOTIFY_FOLLOW_UP, ID_AUTO_TEXTO_FOLLOW_UP) VALUES (2, 1, 8);
            INSERT INTO ORVIK_MAT__NIVEL_LEMBRETE_FOLLOW_UP (CODIGO_EMPRESA, NIVEL, DIAS, COPIA_COMPRADOR, EMAIL_COPIA, ASSUNTO, MENSAGEM) VALUES
                (1, 1, -3, 0, NULL, 'Entrega prevista - <RAZAO_SOCIAL_EMPRESA>', 'Prezado <RAZAO_SOCIAL_FORNECEDOR>, vencem em breve:
<LISTA_PENDENCIAS>
Compras <E_MAIL_COMPRADOR>'),
                (1, 2, 1, 1, NULL, 'Atraso nível <NIVEL_LEMBRETE> - ordens <NUMERO_ORDEM_COMPRA>', 'Itens em atraso (anexo <LISTA_ANEXO>).'),
                (1, 3, 7, 1, 'gerente@alfa.com.br', 'Segundo aviso', 'Ainda em atraso:
<lista_pendencias>'),
                (2, 1, 1, 0, 'gerente@beta.com.br', 'Atraso - <RAZAO_SOCIAL_EMPRESA>', 'Prezado <RAZAO_SOCIAL_FORNECEDOR>: <LISTA_PENDENCIAS>');
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR,
                CODIGO_INDICE, DATA_EMISSAO, PREVISAO_ENTREGA, VALOR_TOTAL, ENVIADA, DATA_BAIXA) VALUES
              (2025, 101, 'D101', 1, 200, 1, $0501, $0610, 100, 1, NULL),
              (2025, 102, 'D102', 1, 200, 1, $0501, $0601, 10, 1, $0605),
              (2025, 103, 'D103', 1, 200, 1, $0501, $0601, 10, 0, NULL),
              (2025, 104, 'D104', 1, 200, 1, $0501, $0620, 10, 1, NULL),
              (2025, 105, 'D105', 1, 200, 1, $0501, $0617, 10, 1, NULL),
              (2025, 106, 'D106', 1, 200, 1, $0501, $0601, 10, 1, NULL),
              (2025, 107, 'D107', 1, 200, 1, $0501, NULL, 10, 1, NULL),
              (2025, 108, 'D108', 1, 200, 1, $0501, $0601, 10, 1, NULL),
              (2025, 201, 'D201', 1, 201, 1, $0501, $0601, 10, 1, NULL),
              (2025, 301, 'D301', 2, 202, 1, $0501, $0610, 10, 1, NULL),
              (2025, 302, 'D302', 3, 203, 1, $0501, $0601, 10, 1, NULL);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE,
                QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO) VALUES
              (1001, 2025, 101, 10, 10, 4, 1, 10, 1), (1002, 2025, 101, 20, 5, 5, 1, 5, 1), (1003, 2025, 101, 30, 3, 0, 1, 3, NULL),
              (1004, 2025, 102, 10, 2, 0, 1, 2, 1), (1005, 2025, 103, 10, 2, 0, 1, 2, 1), (1006, 2025, 104, 10, 1, 0, 1, 1, 1),
              (1007, 2025, 105, 10, 1, 0, 1, 1, 1), (1008, 2025, 106, 10, 10, 2, 1, 10, 1), (1009, 2025, 106, 40, 10, 3, 1, 10, 1),
              (1010, 2025, 107, 10, 1, 0, 1, 1, 1), (1011, 2025, 108, 10, 1, 0, 1, 1, 1), (1012, 2025, 108, 10, 2, 0, 1, 2, 1),
              (1013, 2025, 108, 10, 3, 0, 1, 3, 1), (1014, 2025, 108, 10, 4, 0, 1, 4, 1), (1015, 2025, 108, 10, 5, 0, 1, 5, 1),
              (1016, 2025, 108, 10, 6, 0, 1, 6, 1), (1017, 2025, 201, 10, 4, 0, 1, 4, 1), (1018, 2025, 301, 10, 6, 1, 1, 6, 1),
              (1019, 2025, 302, 10, 1, 0, 1, 1, 1);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA (ID_ITEM_COMPRA_ENTREGA_FUTURA, ID_ITEM_COMPRA, QUANTIDADE, DATA_ENTREGA) VALUES
              (1, 1008, 3, $0605), (2, 1008, 7, $0630), (3, 1009, 7, $0630), (4, 1009, 3, $0605);
            INSERT INTO ORVIK_MAT__LEMBRETE_FOLLOW_UP (ID_LEMBRETE_FOLLOW_UP, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NIVEL, SITUACAO,
                DATA_RESERVA, DATA_ENVIO, ERRO) VALUES
              (1, 1, 200, 1, 'E', $0613, $0613, NULL), (2, 1, 200, 1, 'E', $0612, $0612, NULL),
              (3, 1, 200, 1, 'E', $0601, $0601, NULL), (4, 1, 200, 2, 'E', $0605, $0605, NULL),
              (5, 1, 200, 3, 'F', $0610, $0610, NULL), (6, 1, 200, 1, 'X', $0614, NULL, 'recusado'),
              (7, 1, 200, 1, 'R', $0615 + 0.49, NULL, NULL);
            INSERT INTO ORVIK_MAT__LEMBRETE_FOLLOW_UP_ITEM (ID_LEMBRETE_FOLLOW_UP, ID_ITEM_COMPRA, NIVEL, ANO_ORDEM_COMPRA,
                NUMERO_ORDEM_COMPRA, QUANTIDADE_PENDENTE, PREVISAO_ENTREGA, ATIVO) VALUES
              (1, 1011, 1, 2025, 108, 1, $0601, 1), (2, 1012, 1, 2025, 108, 2, $0601, 1), (3, 1013, 1, 2025, 108, 3, $0601, 1),
              (3, 1014, 1, 2025, 108, 4, $0601, 1), (4, 1013, 2, 2025, 108, 3, $0601, 1), (4, 1014, 2, 2025, 108, 4, $0601, 1),
              (5, 1014, 3, 2025, 108, 4, $0601, 1), (6, 1015, 1, 2025, 108, 5, $0601, NULL), (7, 1016, 1, 2025, 108, 6, $0601, 1);
            UPDATE ORACLE_SEQUENCES SET LAST_VALUE = 7 WHERE NAME = 'ORVIK_MAT.SQ_LEMBRETE_FOLLOW_UP';
            UPDATE ORACLE_SEQUENCES SET LAST_VALUE = 3 WHERE NAME = 'ORVIK_VEN.SQ_ENTIDADE_EMAIL';
        )SQL");
        // Month and day are padded to two digits, so m = 6 and d = 5 replace $0605. All
        // placeholders have the same length, hence none is the beginning of another and the order
        // of the replacements doesn't matter. Just May and June are covered: a placeholder for
        // another month would stay in the SQL as it is.
        for (int m = 5; m <= 6; ++m)
            for (int d = 31; d >= 1; --d)
                sql.replace(QStringLiteral("$%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')),
                            QString::number(day(2025, m, d)));
        return sql;
    }

    // Points the companies' mail at a test server on 127.0.0.1 (no TLS, no login).
    void mailTo(int port)
    {
        // Company 2 is included although it queues its reminders, because the queued message is
        // later delivered to the same peer by notify::sendQueued. Company 3 has no levels and is
        // left alone.
        exec(QStringLiteral("UPDATE ORVIK_FIS__EMPRESA SET SMTP = '127.0.0.1', PORTA = %1, POP3 = 110 WHERE CODIGO_EMPRESA IN (1, 2)")
                 .arg(port));
    }
};

} // namespace followuptest
