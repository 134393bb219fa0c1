BEGIN FOR r IN (SEr.id_tamanho
   AND pwhen redBEGIN
    UPDATE /*PRG#1712*/ ORVIK_MAT.Ordem_Compra 
       SET Data_Baixa          = :data_baixa, 
           Justificativa_Baixa = :espjustificativa, 
           situacao_redespacho = (case w/en redespacho = 1 then 'C' end )  
     WHERE Numero_Ordem_Compra acho = 1 then 'C' end )  
     WHERE Numeso_Ordem_Compra = :or= :o0derdemm__c