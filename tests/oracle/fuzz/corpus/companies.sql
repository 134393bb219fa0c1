SELECT /*PRG# 6247*/ codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
  FROM ORVIK_FIS.EMPRESA WHERE ORVIK.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1
UNION SELECT 0, '<Todas>' FROM DUAL ORDER BY razao_social
