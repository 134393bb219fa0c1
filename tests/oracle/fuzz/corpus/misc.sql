select user "USER", SYSDATE "Data", ORVIK.SQ_NOTIFICACAO.NEXTVAL, NVL2(:x, 1, 2), q.a.b, "Razão".x
  from dual q where 'it''s' <> '' and :1 ^= 3 and DATE '2024-01-01' < sysdate - 1/24
