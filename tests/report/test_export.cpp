// Export of a report: the spreadsheet writers read back by openpyxl, the PDF by poppler, and the export
// dialog's path rules driven through its controls.
#include "Fixtures.h"
#include "XlsxDump.h"
#include "reports/C_Print_Form5.h"
#include "reports/U_RelatorioExportar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A code held as text, a formatted amount, a date; the last row has no values.
struct Rows {
    db::Query q;
    // The fields have to be defined before openLocal(). With withRows false the dataset is left
    // open with its three fields and no records, so a writer sees valid columns but nothing to
    // loop over.
    explicit Rows(bool withRows = true)
    {
        q.addField("CODIGO", db::FieldType::String);
        db::Field& valor = q.addField("VALOR", db::FieldType::Float);
        valor.displayFormat = ",0.00";
        valor.displayLabel = "Valor";
        q.addField("DIA", db::FieldType::Date).displayLabel = "Data";
        q.openLocal();
        if (!withRows)
            return;
        q.append();
        q.fieldByName("CODIGO").setAsString("00123");
        q.fieldByName("VALOR").setAsFloat(1234.5);
        q.fieldByName("DIA").setAsDateTime(QDateTime(QDate(2025, 6, 15), QTime(0, 0)));
        q.post();
        // Only CODIGO is set in this record, so VALOR and DIA stay null and must come out as empty
        // cells, not as 0 or a blank date.
        q.append();
        q.fieldByName("CODIGO").setAsString("abc");
        q.post();
    }
};

// Row and col count from 0, and row 0 is the header row when one was written. A filled cell is an
// object with "v" for the value and "t" for its type; an empty one is JSON null. A col past the
// end gives Undefined, for which isNull() is false, so a missing cell does not pass as an empty
// one.
QJsonValue cell(const QJsonObject& book, int row, int col) { return book["rows"].toArray()[row].toArray().at(col); }

TEST(Export, spreadsheetFileKeepsTypesAndTextStaysText)
{
    QTemporaryDir dir;
    Rows rows;
    TF_Print_Form5 form;
    ui::ScriptedMessages messages;   // "Deseja visualizar a planilha?" answered No
    const QString file = dir.filePath("dados.xlsx");
    form.exportar_excel2(&rows.q, file);
    EXPECT_EQ(messages.texts(), QStringList{"Exportação concluída! \nDeseja visualizar a planilha?"});
    EXPECT_EQ(messages.last().caption, ".:: Processo Concluído ::.");
    const QJsonObject book = xlsxtest::dump(file);
    // exportar_excel2 makes two sheets, with the data on the first; exportar_excel in the next
    // test makes just one.
    EXPECT_EQ(book["sheets"].toArray().size(), 2);
    EXPECT_EQ(book["sheets"].toArray()[0].toString(), "Relatório");
    EXPECT_EQ(cell(book, 0, 1)["v"].toString(), "Valor");
    EXPECT_EQ(cell(book, 0, 2)["v"].toString(), "Data");
    // The type follows the String field, not the look of the text, which is why 00123 keeps its
    // zeros here.
    EXPECT_EQ(cell(book, 1, 0)["t"].toString(), "str");
    EXPECT_EQ(cell(book, 1, 0)["v"].toString(), "00123");
    EXPECT_EQ(cell(book, 1, 1)["t"].toString(), "num");
    // The cell holds the raw number: displayFormat must not turn it into formatted text.
    EXPECT_DOUBLE_EQ(cell(book, 1, 1)["v"].toDouble(), 1234.5);
    EXPECT_EQ(cell(book, 1, 2)["v"].toString(), "15/06/2025 00:00");
    EXPECT_EQ(cell(book, 1, 2)["t"].toString(), "date");
    EXPECT_TRUE(cell(book, 2, 1).isNull());

    // A folder that does not exist: the single message, and no file.
    messages.clear();
    // The list of texts must hold the error alone, so no question about opening the sheet may
    // follow a failure. QDir::Hidden widens the folder check to dot-named leftovers, and
    // dados.xlsx is the file from the first export.
    form.exportar_excel2(&rows.q, dir.filePath("nao-existe/dados.xlsx"));
    EXPECT_EQ(messages.texts(),
              QStringList{"Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dados.xlsx"});
}

TEST(Export, textRulesTurnDigitsIntoNumbersAndNoRowsIntoAnEmptySheet)
{
    QTemporaryDir dir;
    TF_Print_Form5 form;
    ui::ScriptedMessages messages;
    Rows rows;
    const QString file = dir.filePath("texto.xlsx");
    form.exportar_excel(&rows.q, file, 0);
    EXPECT_EQ(messages.texts(), QStringList{"Relatório exportado com sucesso"});
    QJsonObject book = xlsxtest::dump(file);
    EXPECT_EQ(cell(book, 0, 0)["v"].toString(), "CODIGO");
    EXPECT_EQ(cell(book, 1, 0)["t"].toString(), "num");   // the leading zeros are lost
    EXPECT_DOUBLE_EQ(cell(book, 1, 0)["v"].toDouble(), 123);
    EXPECT_DOUBLE_EQ(cell(book, 1, 1)["v"].toDouble(), 1234.5);
    EXPECT_EQ(cell(book, 1, 2)["t"].toString(), "date");
    // The choice is made cell by cell: "00123" became a number, while "abc" in the same column
    // stays text.
    EXPECT_EQ(cell(book, 2, 0)["t"].toString(), "str");

    // Existing file, user keeps it: nothing written. Then overwritten with no rows: no header either.
    messages.clear();
    // The answer is queued before the call because the question is asked and answered inside
    // exportar_excel.
    messages.answer(ui::Button::No);
    Rows none(false);
    form.exportar_excel(&none.q, file, 0);
    EXPECT_EQ(messages.texts(), QStringList{"O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"});
    // Reading 123 again proves that the first export is still on disk after the No.
    EXPECT_EQ(cell(xlsxtest::dump(file), 1, 0)["v"].toDouble(), 123);
    messages.answer(ui::Button::Yes);
    form.exportar_excel(&none.q, file, 0);
    book = xlsxtest::dump(file);
    EXPECT_EQ(book["sheets"].toArray().size(), 1);
    EXPECT_TRUE(book["rows"].toArray().isEmpty());
}

TEST(ExportDialog, pdfPathGetsOneExtensionAndSpreadsheetPathIsKept)
{
    QTemporaryDir dir;
    Rows rows;
    report::MemoryRows data;
    fixtures::fillOrders(data);
    report::Report r;
    fixtures::frame(r, "Exportação");
    r.data = &data;
    r.detail.addText({0, 0, 40, 5}, "ORDER_NO");
    // Excel takes the path as typed, even without an extension. PDF appends ".pdf" unless the name
    // already ends in it in either case, and a foreign extension is extended, not replaced:
    // planilha.xlsx becomes planilha.xlsx.pdf.
    const struct {
        const char* typed;
        const char* format;
        const char* written;
    } cases[] = {
        {"rel", "Excel", "rel"},
        {"rel", "PDF", "rel.pdf"},
        {"ja.pdf", "PDF", "ja.pdf"},
        {"MAIUSCULO.PDF", "PDF", "MAIUSCULO.PDF"},
        {"planilha.xlsx", "PDF", "planilha.xlsx.pdf"},
    };
    for (const auto& c : cases) {
        // Emptying the folder for each case lets the listing below be compared with exactly one
        // name.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        ui::ScriptedMessages messages;
        TF_RelatorioExportar dialog;
        // Both sources are set in each case, since the format is picked later through the combo
        // box.
        dialog.Q_Registro = &rows.q;
        dialog.ppRelatorio = &r;
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(dialog.cxComboFormaExportar->currentText(), "Excel");
        dialog.cxComboFormaExportar->setCurrentText(c.format);
        dialog.caminho->setFocus();
        QTest::keyClicks(dialog.caminho, dir.filePath(c.typed));
        QTest::mouseClick(dialog.B_Localiza, Qt::LeftButton);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{c.written}) << c.typed << " " << c.format;
        // format is a const char*, so a plain == would compare addresses; QByteArray compares the
        // characters.
        if (QByteArray(c.format) == "PDF") {
            EXPECT_EQ(fixtures::pdfPages(dir.filePath(c.written)), 1) << c.typed;
        }
    }
}

TEST(ExportDialog, emptyPathIsRefusedAndTheFileButtonFillsIt)
{
    // Neither Q_Registro nor ppRelatorio is set: the click is expected to end at the empty path,
    // with focus moved to the field to fill.
    TF_RelatorioExportar dialog;
    dialog.show();
    QApplication::processEvents();
    ui::ScriptedMessages messages;
    QTest::mouseClick(dialog.B_Localiza, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"});
    EXPECT_EQ(dialog.focusWidget(), dialog.caminho);

    // This scripts the name the file dialog will return, so it has to come before the click. Only
    // the text of the field is checked; no export runs.
    messages.file("/tmp/relatorio");
    QTest::mouseClick(dialog.b_arquivo, Qt::LeftButton);
    EXPECT_EQ(dialog.caminho->text(), "/tmp/relatorio.xlsx");   // the dialog's default extension
}

} // namespace
