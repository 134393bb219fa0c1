#pragma once
// The editor of one reminder level: company and level (fixed once saved), days from the expected delivery
// date (negative: before it), who gets a copy, subject and message, and the company's interval between two
// levels of one line. Days and addresses are checked as they are left, everything again on saving.
#include "framework/C_DetailGrid2.h"

namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TF_Nivel_Lembrete_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nivel_Lembrete_Detalhe(QWidget* parent = nullptr);
    ~TF_Nivel_Lembrete_Detalhe() override;

    ui::DBLookupComboBox* cbEmpresa = nullptr;
    ui::DBEdit* edtNivel = nullptr;
    ui::DBEdit* edtDias = nullptr;
    ui::DBCheckBox* ckCopiaComprador = nullptr;
    ui::DBEdit* edtEmailCopia = nullptr;
    ui::DBEdit* edtAssunto = nullptr;
    ui::DBMemo* meMensagem = nullptr;
    ui::DBEdit* edtIntervalo = nullptr;

    // A new level of that company: the next number, a week after the last one, the company's interval.
    void PreencheEmpresa(double empresa);
    void Grava() override;
    void edtDiasExit();
    void edtEmailCopiaExit();
    void edtIntervaloExit();

protected:
    void FormShow() override;
};

extern TF_Nivel_Lembrete_Detalhe* F_Nivel_Lembrete_Detalhe;
