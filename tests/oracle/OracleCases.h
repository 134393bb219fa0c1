#pragma once
// The Oracle statements every engine must answer as Oracle does, over the small fixture both engines'
// tests build: orders 2024/1 (expected 09/01/2024, pending), 2024/2 (expected 19/01, written off 14/01), 2023/7 (no date),
// their items, two suppliers, six products; the clock pinned at 24/01/2024 18:00; the session's user
// JOAO; company 7; the sequence ORVIK_MAT.SQ_ITEM_COMPRA at 41.
#include <vector>

struct OracleCase {
    const char* oracle;
    const char* expected;   // the rows as text: values joined by "|", rows by ";", NULL as "NULL"
};

inline const std::vector<OracleCase>& oracleCases()
{
    static const std::vector<OracleCase> cases = {
        // arithmetic and text
        {"SELECT 10/100, 7/2, (1 + 3) / 8, 2 * 9 / 3 * 2, -6 / 4 / 3, 1 - 1 / 4 FROM DUAL", "0.1|3.5|0.5|12|-0.5|0.75"},
        {"SELECT 1 / NULL, 'r' || 5 / 2 FROM DUAL", "NULL|r2.5"},
        {"SELECT 'a' || NULL || 'b', NULL || '', 'x' || 2*3, 1 + 2 || 'a', 'n' || 2.5 || 0.5 FROM DUAL", "ab|NULL|x6|3a|n2.5.5"},
        {"SELECT '', NVL('', 'vazio'), NVL2(NULL, 'a', 'b'), NVL2(0, 'a', 'b') FROM DUAL", "NULL|vazio|b|a"},
        {"SELECT DECODE(NULL, NULL, 'nulo', 'outro'), DECODE(2, 1, 'um', 2, 'dois', 'outro'), DECODE(3, 1, 'um', 'outro'), DECODE(3, 1, 'um') FROM DUAL",
         "nulo|dois|outro|NULL"},
        {"SELECT UPPER('ação é'), LOWER('ÓTICA São'), upper('abc'), INITCAP('são joão') FROM DUAL", "AÇÃO É|ótica são|ABC|São João"},
        {"SELECT SUBSTR('abcdef', 0, 3), SUBSTR('abcdef', 1, 3), SUBSTR('abcdef', -2), SUBSTR('abc', 5), SUBSTR('abc', 2, 0) FROM DUAL",
         "abc|abc|ef|NULL|NULL"},
        {"SELECT TRIM('  a  '), TRIM('   '), LTRIM('xxa', 'x'), REPLACE('aXbX', 'X'), LPAD('7', 3, '0'), INSTR('abcabc', 'c', 1, 2) FROM DUAL",
         "a|NULL|a|ab|007|6"},
        {"SELECT GREATEST(1, 5, 3), LEAST(2, NULL), MOD(7, 3), MOD(7, 0), SIGN(-4) FROM DUAL", "5|NULL|1|7|-1"},
        // session values and dates
        {"select user \"USER\", trim(user) CODIGO from dual", "JOAO|JOAO"},
        {"SELECT SYSDATE, TRUNC(SYSDATE), TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "45315.75|45315|24/01/2024 18:00:00"},
        {"SELECT TO_DATE('05/02/2024','DD/MM/YYYY') - TO_DATE('01/01/2024', 'dd/mm/yyyy'), DATE '2024-01-01' FROM DUAL", "35|45292"},
        {"SELECT TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024','DD/MM/YYYY'), 1), 'dd/mm/yyyy'), TO_CHAR(LAST_DAY(SYSDATE), 'DD') FROM DUAL",
         "29/02/2024|31"},
        {"SELECT TO_CHAR(TRUNC(SYSDATE, 'MM'), 'DD/MM/YYYY'), TRUNC(12.345, 2), TRUNC(-2.7), TRUNC(0.29, 2) FROM DUAL", "01/01/2024|12.34|-2|0.29"},
        // names, binds, comments
        {"SELECT Ordem_Compra.Numero_Ordem_Compra FROM ORVIK_MAT.ORDEM_COMPRA WHERE ORDEM_COMPRA.ANO_ORDEM_COMPRA = 2023", "7"},
        {"SELECT ORVIK_MAT.ORDEM_COMPRA.NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2023", "7"},
        {"SELECT F.RAZAO_SOCIAL FROM ORVIK_MAT.ORDEM_COMPRA LEFT JOIN ORVIK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = ORDEM_COMPRA.CODIGO_FORNECEDOR "
         "WHERE ORDEM_COMPRA.NUMERO_ORDEM_COMPRA = 7",
         "beta ltda"},
        {"SELECT /*PRG#1640*/ 1 -- um\n + 1 FROM DUAL", "2"},
        {"SELECT 'a--b :x /* c', '''' FROM DUAL", "a--b :x /* c|'"},
        {"select ORVIK.PKG_ORVIK.Get_Empresa EMPRESA, NVL(orvik.pkg_orvik.get_NO_INSERT,0) NO_INSERT, ORVIK.EMPRESA_ATUAL from dual", "7|0|7"},
        // sorting: NULLs last ascending, first descending, as in Oracle
        {"SELECT NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA ORDER BY PREVISAO_ENTREGA", "1;2;7"},
        {"SELECT NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA ORDER BY PREVISAO_ENTREGA DESC, 1", "7;2;1"},
        {"SELECT CIDADE FROM ORVIK_MAT.FORNECEDOR UNION SELECT 'Agudos' FROM DUAL ORDER BY 1", "Agudos;Curitiba;NULL"},
        // ROWNUM limits before the ORDER BY
        {"SELECT pr.codigo_produto FROM orvik_ven.produto pr WHERE pr.codigo_material = 5 AND ROWNUM < 3 ORDER BY pr.codigo_produto", "D;E"},
        {"SELECT codigo_produto FROM orvik_ven.produto WHERE ROWNUM <= 2", "E;D"},
        {"SELECT codigo_produto FROM orvik_ven.produto WHERE 1 >= ROWNUM AND codigo_material = 6", "Z"},
        // analytic functions
        {"SELECT COUNT(DISTINCT I.ANO_ORDEM_COMPRA||'/'||I.NUMERO_ORDEM_COMPRA) OVER() Q, COUNT(1) OVER() N, I.CODIGO_MATERIAL "
         "FROM ORVIK_MAT.ITEM_COMPRA I WHERE I.ID_ITEM_COMPRA < 4 ORDER BY I.ID_ITEM_COMPRA",
         "2|3|100;2|3|101;2|3|100"},
        {"SELECT SUM(CASE WHEN (I.QUANTIDADE - I.QUANTIDADE_RECEBIDA) > 0 THEN 1 ELSE 0 END) OVER() FROM ORVIK_MAT.ITEM_COMPRA I WHERE ID_ITEM_COMPRA < 4",
         "2;2;2"},
        // the delay of the follow-up: whole days past the expected date, 0 when not late or no date
        {"SELECT SUBSTR(O.ANO_ORDEM_COMPRA||'/'||O.NUMERO_ORDEM_COMPRA,0,20) ORDEM, "
         "NVL(DECODE( SIGN(TRUNC(SYSDATE)-O.PREVISAO_ENTREGA), -1, 0, TRUNC(SYSDATE)-O.PREVISAO_ENTREGA),0) ATRASO, "
         "TRUNC(AVG(NVL(TRUNC(SYSDATE)-O.PREVISAO_ENTREGA, 0))OVER()) MEDIA "
         "FROM ORVIK_MAT.ORDEM_COMPRA O ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA",
         "2023/7|0|6;2024/1|15|6;2024/2|5|6"},
        {"SELECT NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA MINUS SELECT 1 FROM DUAL ORDER BY 1", "2;7"},
        {"SELECT COUNT(*) FROM ORVIK_MAT.FORNECEDOR WHERE RAZAO_SOCIAL LIKE 'beta%' OR RAZAO_SOCIAL LIKE 'ÓTICA%'", "1"},
        // LIKE has no escape character unless the statement names one: a backslash is an ordinary character
        {"SELECT CASE WHEN 'a\\b' LIKE 'a\\b' THEN 1 ELSE 0 END, CASE WHEN 'a\\xyz' LIKE 'a\\%' THEN 1 ELSE 0 END, "
         "CASE WHEN 'ab' LIKE 'a\\b' THEN 1 ELSE 0 END, CASE WHEN 'a\\b' NOT LIKE 'a' || '\\' || 'b' THEN 1 ELSE 0 END, "
         "CASE WHEN 'A\\B' LIKE UPPER('a\\_') THEN 1 ELSE 0 END FROM DUAL",
         "1|1|0|0|1"},
        {"SELECT CASE WHEN 'a_b' LIKE 'a!_b' ESCAPE '!' THEN 1 ELSE 0 END, CASE WHEN 'axb' LIKE 'a!_b' ESCAPE '!' THEN 1 ELSE 0 END, "
         "(SELECT COUNT(*) FROM ORVIK_MAT.FORNECEDOR WHERE CIDADE || '\\' LIKE '%\\' AND CODIGO_FORNECEDOR > 0) FROM DUAL",
         "1|0|2"},
    };
    return cases;
}
