SELECT /*PRG #1506*/ pr.sequencial_produto, pr.codigo_produto, t.sigla
  FROM orvik_ven.produto pr, orvik_ven.tamanho t
 WHERE t.id_tamanho = pr.id_tamanho
   AND pr.codigo_material = :codigo_material
   AND ROWNUM < 16
 ORDER BY pr.codigo_produto
