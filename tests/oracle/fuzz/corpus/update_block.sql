BEGIN
    UPDATE /*PRG#1712*/ ORVIK_MAT.Ordem_Compra 
       SET Data_Baixa          = :data_baixa, 
           Justificativa_Baixa = :justificativa, 
           situacao_redespacho = (case when redespacho = 1 then 'C' end )  
     WHERE Numero_Ordem_Compra = :ordem_compra
       AND ano_ordem_compra    = :ano;
     COMMIT;
END;
