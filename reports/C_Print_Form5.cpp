/*
 * Builds the button bar of the report option dialogs, guards the show and print buttons, and
 * supplies the preview and export services derived screens call. A click goes through run() to
 * BotaoGuardado, which calls a stored handler that ends in the derived screen's virtual method.
 * That handler can pass its report to Preview or to an export method. The preview and export
 * windows are reached through global pointers that are set just before the window runs and cleared
 * when it is released.
 */
#include "reports/C_Print_Form5.h"
#include "reports/U_Preview.h"
#include "reports/U_RelatorioExportar.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/Spreadsheet.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QDesktopServices>
#include <QFile>
#include <QScreen>
#include <QUrl>
#include <vector>

TF_Print_Form5* F_Print_Form5 = nullptr;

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
    // Both buttons start hidden and get no click handler in this class, so a derived screen that
    // shows one also has to connect it.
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
    // The handler member is read at click time, not copied into the connection, so a derived
    // screen may replace EventoVisualizaFilho after construction and the button follows.
    connect(B_Visualiza, &QAbstractButton::clicked, this,
            [this] { run([this] { BotaoGuardado(B_Visualiza, EventoVisualizaFilho); }); });
    connect(B_Imprime, &QAbstractButton::clicked, this,
            [this] { run([this] { BotaoGuardado(B_Imprime, EventoImprimeFilho); }); });
    BotaoClicado = false;
}

// A handler may open a modal window, whose own event loop can deliver another click before the
// first returns; BotaoClicado catches that one. The focus step comes before the flag is set, so a
// refused edit returns with the buttons still usable.
void TF_Print_Form5::BotaoGuardado(QObject* Sender, const Evento& handler)
{
    // The edit being left posts its value (or refuses, which stops here).
    if (!ui::leaveFocus(this)) return;
    if (BotaoClicado) return;
    BotaoClicado = true;
    try {
        if (handler) handler(Sender);
    } catch (...) {
        // Without this reset, one failed handler would leave both buttons ignoring clicks for as
        // long as the dialog lives. The exception still goes on to the caller.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::B_SairClick() { close(); }

void TF_Print_Form5::Preview(QObject*, report::Report& Report)
{
    F_Preview = new TF_Preview(this);
    // The destructor of this local runs on a normal return and when Execute throws. Execute blocks
    // until the window closes, so Report need only live through this call.
    struct Release {
        ~Release()
        {
            delete F_Preview;
            F_Preview = nullptr;
        }
    } release;
    F_Preview->Execute(Report);
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas)
{
    F_RelatorioExportar = new TF_RelatorioExportar(this);
    struct Release {
        ~Release()
        {
            delete F_RelatorioExportar;
            F_RelatorioExportar = nullptr;
        }
    } release;
    F_RelatorioExportar->Q_Registro = Q_Registro;
    F_RelatorioExportar->ppRelatorio = ppRelatorio;
    F_RelatorioExportar->NumeroTotalColunas = NumeroTotalColunas;
    F_RelatorioExportar->exec();
}

void TF_Print_Form5::exportar_excel2(db::Query* Q_Registro, const QString& caminho)
{
    try {
        report::writeDatasetXlsx(*Q_Registro, caminho);
        if (ui::MessageBox(QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                           QStringLiteral(".:: Processo Concluído ::."), ui::MsgKind::Confirmation, ui::Buttons::YesNo)
            == ui::Button::Yes)
            AbrirArquivo(caminho);
    } catch (const db::Abort&) {
        // An Abort passes through unchanged, so a cancelled operation is not announced as a failed
        // file. Other exceptions end in the message below, and the caller sees a normal return.
        throw;
    } catch (...) {
        ui::MessageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                      "Office ou OpenOffice."),
                       ui::MsgKind::Information, ui::Buttons::OK);
    }
}

bool TF_Print_Form5::PodeGravar(const QString& caminho)
{
    if (!QFile::exists(caminho))
        return true;
    return ui::MessageDlg(QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
                          ui::MsgKind::Warning, ui::Buttons::YesNo)
        == ui::Button::Yes;
}

void TF_Print_Form5::exportar_pdf(report::Report* ppRelatorio, const QString& caminho)
{
    if (!PodeGravar(caminho))
        return;
    // These settings stay on the caller's report afterwards; a caller that prints the same report
    // again must choose its device anew.
    ppRelatorio->device = report::Device::PdfFile;
    ppRelatorio->fileName = caminho;
    ppRelatorio->showPrintDialog = false;
    ppRelatorio->print(this);
    ui::MessageDlg(QStringLiteral("Relatório exportado com sucesso"), ui::MsgKind::Information, ui::Buttons::OK);
}

void TF_Print_Form5::exportar_excel(db::Query* Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (!PodeGravar(caminho))
        return;
    const QList<db::Field*> fields = Q_Registro->fields();
    // Zero means every field, and a larger request is capped. With 12 fields, 0 or 20 gives 12
    // columns and 5 gives the first five.
    const int columns = NumeroTotalColunas == 0 ? int(fields.size()) : qMin(NumeroTotalColunas, int(fields.size()));
    ui::Hourglass wait;
    report::Workbook book(caminho);
    const int sheet = book.addSheet();
    std::vector<double> widths(size_t(columns), 8.43);   // a new sheet's column width, in characters
    // Row 0 is kept for the labels, which are written along with the first record. An empty query
    // therefore produces a sheet without labels.
    int r = 1;
    for (Q_Registro->first(); !Q_Registro->eof(); Q_Registro->next(), ++r) {
        for (int c = 0; c < columns; ++c) {
            const db::Field& f = *fields[c];
            double& width = widths[size_t(c)];
            if (r == 1) {
                const QString name = f.label();
                // Widths only grow, with some slack added. A 10-character label sets 13; a
                // 13-character value then changes nothing, while one of 14 sets 19.
                if (width < name.size())
                    width = name.size() + 3;
                book.text(sheet, 0, c, name);
            }
            const QString text = f.displayText();
            if (!f.isNull() && width < text.size())
                width = text.size() + 5;
            bool isNumber = false;
            // A number is tried before a date, so text that reads as both is stored as a number.
            // Blank text is kept out of the number branch.
            const double number = db::parseNumber(text.trimmed(), &isNumber);
            if (isNumber && !text.trimmed().isEmpty()) {
                const bool numeric = f.dataType() == db::FieldType::Float || f.dataType() == db::FieldType::Integer;
                // Numeric fields give their own value, so decimals hidden by the display format
                // are kept; other fields give the number read from their text.
                book.number(sheet, r, c, numeric ? f.asFloat() : number);
            } else if (const QDateTime when = db::parseDateTime(text.trimmed()); when.isValid()) {
                book.dateTime(sheet, r, c, when);
            } else {
                book.text(sheet, r, c, text);
            }
        }
    }
    for (int c = 0; c < columns; ++c)
        book.columnWidth(sheet, c, widths[size_t(c)]);
    book.save();
    ui::MessageDlg(QStringLiteral("Relatório exportado com sucesso"), ui::MsgKind::Information, ui::Buttons::OK);
}

void TF_Print_Form5::AbrirArquivo(const QString& arquivo)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)))
        return;
    ui::MessageBox(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                  "Verifique se algum destes softwares estão instalado!"),
                   QStringLiteral(".:: Advertência ::."), ui::MsgKind::Warning, ui::Buttons::OK);
}
