#include "reports/C_Print_Form5.h"
#include "reports/U_Preview.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QScreen>

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    auto button = [this](const char* name, const QString& caption, const QString& hint, ui::Glyph g) {
        ui::ToolButton* b = addToolButton(caption, hint, ui::glyph(g));
        b->setObjectName(QLatin1String(name));
        b->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
        return b;
    };
    B_Visualiza = button("B_Visualiza", QStringLiteral("&Visualiza"), QStringLiteral("Exibir o relatório em vídeo"), ui::Glyph::Details);
    B_Imprime = button("B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), ui::Glyph::Print);
    B_Exportar = button("B_Exportar", QStringLiteral("E&xportar"), QStringLiteral("Exportar"), ui::Glyph::Table);
    B_Envia = button("B_Envia", QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"), ui::Glyph::Mail);
    B_Exportar->hide();
    B_Envia->hide();
    B_Sair = buildExit(QStringLiteral("Fechar a janela"), QStringLiteral("Sair"), true,
                       [this] { B_SairClick(); }, [this] { B_SairClick(); }).B_Sair;
    installKeyPreview(true);
    FormCreate();
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::FormCreate()
{
    // Bound late so a derived screen's own handlers are the ones called.
    EventoVisualizaFilho = [this](QObject* s) { B_VisualizaClick(s); };
    EventoImprimeFilho = [this](QObject* s) { B_ImprimeClick(s); };
    connect(B_Visualiza, &QAbstractButton::clicked, this,
            [this] { run([this] { BotaoGuardado(B_Visualiza, EventoVisualizaFilho); }); });
    connect(B_Imprime, &QAbstractButton::clicked, this,
            [this] { run([this] { BotaoGuardado(B_Imprime, EventoImprimeFilho); }); });
    BotaoClicado = false;
}

void TF_Print_Form5::BotaoGuardado(QObject* Sender, const Evento& handler)
{
    // The edit being left posts its value (or refuses, which stops here).
    if (!ui::leaveFocus(this)) return;
    if (BotaoClicado) return;
    BotaoClicado = true;
    try {
        if (handler) handler(Sender);
    } catch (...) {
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::B_SairClick() { close(); }

void TF_Print_Form5::Preview(QObject*, report::Report& Report)
{
    F_Preview = new TF_Preview(this);
    struct Release {
        ~Release()
        {
            delete F_Preview;
            F_Preview = nullptr;
        }
    } release;
    F_Preview->Execute(Report);
}
