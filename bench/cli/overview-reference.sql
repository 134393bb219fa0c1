-- The overview's rows for a user who may use every company, no filter: per supplier, the orders sent and
-- still pending, in plain SQL over the same tables, joins and filters. Each order's conversion factor
-- (latest payment date, then the index value on or before it) is worked out once in a derived table.
-- The shell gets the page cache and mapped reads the module's connections get.
.output /dev/null
PRAGMA cache_size=-65536;
PRAGMA mmap_size=1073741824;
.output stdout
.mode csv
.headers on
SELECT X.CODIGO_FORNECEDOR, X.RAZAO_SOCIAL, X.CIDADE, X.FONE, X.FAX,
       CASE WHEN COUNT(X.QUANTIDADE_PENDENTE) = 0 THEN NULL
            ELSE strftime('%d/%m/%Y', MIN(X.DATA_ENTREGA) + 2415018.5) END DATA_ENTREGA,
       COUNT(DISTINCT X.QUANTIDADE) QUANTIDADE,
       COUNT(DISTINCT X.QUANTIDADE_PENDENTE) QUANTIDADE_PENDENTE,
       SUM(X.VALOR_TOTAL) VALOR_TOTAL,
       ROUND(SUM(X.VALOR_PENDENTE), 2) VALOR_PENDENTE
  FROM (SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, F.CIDADE, F.FONE, F.FAX,
               O.RID QUANTIDADE,
               O.PREVISAO_ENTREGA DATA_ENTREGA,
               CASE WHEN O.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA IP
                          WHERE IP.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA
                            AND IP.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA
                            AND IP.APROVADO = 1
                            AND IP.QUANTIDADE_RECEBIDA < IP.QUANTIDADE)
                    THEN O.NUMERO_ORDEM_COMPRA END QUANTIDADE_PENDENTE,
               O.VALOR_TOTAL * O.FATOR VALOR_TOTAL,
               CASE WHEN O.DATA_BAIXA IS NULL THEN
                 (SELECT SUM((IP.QUANTIDADE - IP.QUANTIDADE_RECEBIDA) * IP.VALOR_UNITARIO * (1 + COALESCE(IP.PERCENTUAL_IPI, 0) / 100.0))
                    FROM ORVIK_MAT__ITEM_COMPRA IP
                   WHERE IP.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA
                     AND IP.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA
                     AND IP.APROVADO = 1
                     AND IP.QUANTIDADE_RECEBIDA < IP.QUANTIDADE) * O.FATOR END VALOR_PENDENTE
          FROM (SELECT W.*,
                       COALESCE(CASE WHEN D.MOEDA_NACIONAL = 1 THEN NULL ELSE
                         COALESCE((SELECT V.VALOR FROM ORVIK_FIN__INDICE_VALOR V
                                    WHERE V.CODIGO_INDICE = W.CODIGO_INDICE
                                      AND (W.DIA IS NULL OR V.DATA < CAST(W.DIA AS INTEGER) + 1)
                                    ORDER BY V.DATA DESC LIMIT 1),
                                  (SELECT V.VALOR FROM ORVIK_FIN__INDICE_VALOR V
                                    WHERE V.CODIGO_INDICE = W.CODIGO_INDICE ORDER BY V.DATA LIMIT 1)) END, 1) FATOR
                  FROM (SELECT O.ROWID RID, O.*,
                               COALESCE((SELECT MAX(PG.DATA) FROM ORVIK_MAT__PAGAMENTO_ORDEM PG
                                          WHERE PG.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA
                                            AND PG.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA), O.DATA_EMISSAO) DIA
                          FROM ORVIK_MAT__ORDEM_COMPRA O
                         WHERE O.ENVIADA = 1 LIMIT -1) W
                  JOIN ORVIK_FIN__INDICE D ON D.CODIGO_INDICE = W.CODIGO_INDICE
                 LIMIT -1) O   -- LIMIT keeps each derived table a row source: the factor is computed once
          JOIN ORVIK_FIN__INDICE D ON D.CODIGO_INDICE = O.CODIGO_INDICE
          JOIN ORVIK_MAT__FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR
          LEFT JOIN ORVIK_MAT__PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO
         WHERE O.CODIGO_EMPRESA IN (SELECT E.CODIGO_EMPRESA FROM ORVIK_FIS__EMPRESA E
                                     WHERE EXISTS (SELECT 1 FROM ORVIK__USUARIO U
                                                    WHERE U.USUARIO = 'COMPRADOR' AND U.ATIVO = 1
                                                      AND (U.TODAS_EMPRESAS = 1
                                                        OR EXISTS (SELECT 1 FROM ORVIK__USUARIO_EMPRESA UE
                                                                    WHERE UE.USUARIO = U.USUARIO
                                                                      AND UE.CODIGO_EMPRESA = E.CODIGO_EMPRESA))))
           AND EXISTS (SELECT 1
                         FROM ORVIK_MAT__ITEM_COMPRA I
                         JOIN ORVIK_MAT__MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
                         JOIN ORVIK_MAT__GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO
                        WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA
                          AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA)
       ) X
 GROUP BY X.CODIGO_FORNECEDOR, X.RAZAO_SOCIAL, X.CIDADE, X.FONE, X.FAX;
