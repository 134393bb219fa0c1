/*
 * Lists the reminder levels of the companies and hands adding, changing and deleting to one editor
 * that lives as long as the list. The editor works on this screen's query and data sources, so the
 * row shown here is the row being edited. Adding passes the proposed company through empresaNova_,
 * which the query's afterInsert hook forwards to the editor. After an add or a change the query is
 * reopened and placed on the level concerned.
 */
#include "followup/screens/U_Nivel_Lembrete.h"
#include "followup/screens/U_Nivel_Lembrete_Detalhe.h"

#include "followup/data/ReminderLevels.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QVBoxLayout>

TF_Nivel_Lembrete* F_Nivel_Lembrete = nullptr;

TF_Nivel_Lembrete::TF_Nivel_Lembrete(QWidget* parent) : TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("F_Nivel_Lembrete"));
    setWindowTitle(QStringLiteral("Níveis de Lembrete aos Fornecedores"));
    F_Nivel_Lembrete = this;

    Q_Nivel_Lembrete.name = QStringLiteral("Q_Nivel_Lembrete");
    followup::prepareReminderLevels(Q_Nivel_Lembrete);
    Q_Nivel_Lembrete.cachedUpdates = true;
    followup::prepareReminderLevelWrites(UpdateSQL1);
    Q_Nivel_Lembrete.setUpdateObject(&UpdateSQL1);
    Q_Nivel_Lembrete.afterInsert = [this](db::Query&) { Q_Nivel_LembreteAfterInsert(); };
    DS_Nivel_Lembrete.setDataSet(&Q_Nivel_Lembrete);

    Q_Empresa.name = QStringLiteral("Q_Empresa");
    // The caption puts the two-digit code before the name: code 3 becomes "(03) NAME", TRIM
    // dropping the blank that TO_CHAR keeps for the sign. Ordering by code also decides which
    // company B_NovoClick falls back on when there are no levels yet.
    Q_Empresa.setSql(QStringList{
        QStringLiteral("SELECT CODIGO_EMPRESA, '(' || TRIM(TO_CHAR(CODIGO_EMPRESA, '09')) || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL"),
        QStringLiteral("  FROM ORVIK_FIS.EMPRESA"),
        QStringLiteral(" WHERE ORVIK.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"),
        QStringLiteral(" ORDER BY 1"),
    });
    DS_Empresa.setDataSet(&Q_Empresa);

    DBGrid1 = addRegisterGrid(&DS_Nivel_Lembrete, {{"CODIGO_EMPRESA", "Empresa", 60}, {"NOME_EMPRESA", "Razão Social", 200},
                                                   {"NIVEL", "Nível", 45}, {"DIAS", "Dias", 45},
                                                   {"EMAIL_COPIA", "Cópia para", 180}, {"ASSUNTO", "Assunto", 240},
                                                   {"INTERVALO", "Intervalo", 65}});
    resize(900, 420);
    connect(B_Novo, &QAbstractButton::clicked, this, [this] { run([this] { B_NovoClick(); }); });
    B_Print->setEnabled(true);

    MainTable = &Q_Nivel_Lembrete;
    // Created last, because its constructor binds its controls to the data sources of this screen.
    detalhe_ = new TF_Nivel_Lembrete_Detalhe(this);
}

TF_Nivel_Lembrete::~TF_Nivel_Lembrete()
{
    // Deleted by hand, before the members go: as a Qt child it would otherwise survive until the
    // QWidget destructor, with its controls still bound to data sources already destroyed.
    delete detalhe_;
    detalhe_ = nullptr;
    Q_Nivel_Lembrete.close();
    Q_Empresa.close();
    // The base destructors run after the queries of this class are gone, so they must not find a
    // pointer to them.
    MainTable = nullptr;
    MainTableFiltro = nullptr;
    if (F_Nivel_Lembrete == this)
        F_Nivel_Lembrete = nullptr;
}

void TF_Nivel_Lembrete::reabre(double empresa, int nivel)
{
    Q_Nivel_Lembrete.close();
    Q_Nivel_Lembrete.open();
    // Company and level together are the key; NIVEL alone repeats from one company to the next.
    Q_Nivel_Lembrete.locate({QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("NIVEL")}, {empresa, nivel});
}

void TF_Nivel_Lembrete::B_NovoClick()
{
    Q_Empresa.close();
    Q_Empresa.open();
    // A new level goes after the last one of the company of the row the user stands on.
    empresaNova_ = !Q_Nivel_Lembrete.isEmpty() ? Q_Nivel_Lembrete.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()
                   : !Q_Empresa.isEmpty()      ? Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()
                                               : 0;
    // empresaNova_ must be set by now, as the insert started here fires afterInsert, which reads
    // it. With the list on a row of company 3 it is 3; with an empty list it is the first company
    // the user may use, or 0 if there is none.
    detalhe_->NovoRegistro(Q_Nivel_Lembrete);
    if (!Q_Nivel_Lembrete.isEmpty())
        reabre(Q_Nivel_Lembrete.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
               int(Q_Nivel_Lembrete.fieldByName(QStringLiteral("NIVEL")).asInteger()));
}

void TF_Nivel_Lembrete::B_AlteraClick()
{
    if (!Q_Nivel_Lembrete.active() || Q_Nivel_Lembrete.isEmpty())
        return;
    Q_Empresa.close();
    Q_Empresa.open();
    // The key is taken before the editor opens. The editor keeps both fields locked on an existing
    // row, so the same pair finds it again after the reload.
    const double empresa = Q_Nivel_Lembrete.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    const int nivel = int(Q_Nivel_Lembrete.fieldByName(QStringLiteral("NIVEL")).asInteger());
    detalhe_->AlteraRegistro(Q_Nivel_Lembrete);
    reabre(empresa, nivel);
}

void TF_Nivel_Lembrete::B_ExcluiClick()
{
    if (!Q_Nivel_Lembrete.active() || Q_Nivel_Lembrete.isEmpty())
        return;
    // An empty text means the level may go; otherwise the text is the reason shown to the user,
    // and Abort leaves before anything is deleted.
    const QString problem = followup::checkReminderLevelRemoval(
        Q_Nivel_Lembrete.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
        int(Q_Nivel_Lembrete.fieldByName(QStringLiteral("NIVEL")).asInteger()));
    if (!problem.isEmpty()) {
        ui::MessageDlg(problem, ui::MsgKind::Warning, ui::Buttons::OK);
        throw db::Abort();
    }
    detalhe_->ExcluiRegistro(Q_Nivel_Lembrete);
}

void TF_Nivel_Lembrete::Q_Nivel_LembreteAfterInsert()
{
    detalhe_->PreencheEmpresa(empresaNova_);
}
