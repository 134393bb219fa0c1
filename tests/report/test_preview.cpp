// The preview window driven by its keys, zoom list and print button.
#include "Fixtures.h"
#include "reports/U_Listagem.h"
#include "reports/U_Preview.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/db/Query.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Drives a preview window over a 150-row report that comes out as four pages, and checks what the
// viewer, page edit, zoom list, status line and print and PDF buttons show. The fixture fills the
// rows, attaches the report and shows the window before a test body runs, so the tests start on
// page 1 at page-width zoom. Keys go through the page edit unless a test sends them elsewhere, and
// the results are read back from the viewer and its vertical bar. The render counter is shared
// state that must stay at 1, since paging, printing and saving reuse the pages already rendered.
// The last test builds its own dataset and opens the preview through the listing instead.
struct PreviewFixture : ::testing::Test {
    // Declaration order matters here: the report keeps a pointer to these rows and the window is
    // attached to the report. Members are destroyed in reverse, so the window goes first and the
    // rows last.
    MemoryRows rows{{"N"}};
    Report r;
    int renders = 0;
    TF_Preview preview;

    void SetUp() override
    {
        for (int i = 1; i <= 150; ++i) rows.addRow({i});
        r.data = &rows;
        fixtures::frame(r, "Prévia");
        r.detail.addText({0, 0, 30, 5}, "N");
        // Set before the window is shown, because showing it is what renders the report. Assigned
        // later, the counter would miss that run.
        r.beforePrint = [this](Report&) { ++renders; };
        preview.resize(900, 700);
        preview.Attach(r);
        preview.show();
        // Lets the pending show and layout events run, so the tests find the pages rendered and
        // the viewer at its real size.
        QApplication::processEvents();
    }
    Viewer& viewer() { return *preview.ppViewer1; }
    QScrollBar& vbar() { return *viewer().verticalScrollBar(); }
    // Sends the key straight to the page edit, whatever holds the focus. Tests about focus call
    // QTest themselves.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(preview.E_Pagina, Qt::Key(k), m); }
    // Imitates a user's choice from the list. Setting the index from code does not emit activated,
    // so the signal is emitted by hand after the index has changed.
    void zoomTo(const QString& entry)
    {
        int i = preview.CB_Zoom->findText(entry);
        preview.CB_Zoom->setCurrentIndex(i);
        emit preview.CB_Zoom->activated(i);
    }
};

} // namespace

TEST_F(PreviewFixture, RendersOnceWhenShownAndReportsPageAndStatus)
{
    EXPECT_TRUE(preview.Executed);
    EXPECT_EQ(viewer().pageCount(), 4);
    EXPECT_EQ(preview.windowTitle(), "Visualização");
    EXPECT_EQ(preview.CB_Zoom->currentText(), "Largura da Página");
    EXPECT_EQ(preview.E_Pagina->text(), "1");
    EXPECT_EQ(preview.L_Status->text(), "Página 1 de 4");
    // Moves over several pages, 4, then 3, then back to 1 with Ctrl+Home, so that a render made by
    // navigation would raise the counter above 1.
    preview.B_Ultima->click();
    preview.B_Anterior->click();
    preview.E_Pagina->setFocus();
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(preview.L_Status->text(), "Página 1 de 4");
}

TEST_F(PreviewFixture, PageNumberEditKeysNavigateAndScroll)
{
    zoomTo("150%");   // the page is taller than the window: the vertical bar scrolls
    // The scrolling checks below mean nothing without a range: with a maximum of 0, top and bottom
    // would be the same position.
    ASSERT_GT(vbar().maximum(), 0);
    ASSERT_EQ(QApplication::focusWidget(), preview.E_Pagina);

    preview.E_Pagina->setText("3");
    // Setting the text alone does not navigate; Return makes the window read the number.
    key(Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 3);

    key(Qt::Key_PageDown);   // not at the bottom: scrolls 10 increments
    EXPECT_EQ(vbar().value(), 10 * vbar().singleStep());
    EXPECT_EQ(viewer().absolutePageNo(), 3);
    key(Qt::Key_End);        // bottom of the page
    EXPECT_EQ(vbar().value(), vbar().maximum());
    key(Qt::Key_PageDown);   // at the bottom: next page, at its top
    EXPECT_EQ(viewer().absolutePageNo(), 4);
    EXPECT_EQ(vbar().value(), 0);
    EXPECT_EQ(preview.E_Pagina->text(), "4");

    // Scrolls to the bottom first, since PageDown tries to change page just from there. Page 4 is
    // the last, so the page stays and the bar returns to 0.
    key(Qt::Key_End);
    key(Qt::Key_PageDown);   // no page after the last: back to the top of the same page
    EXPECT_EQ(viewer().absolutePageNo(), 4);
    EXPECT_EQ(vbar().value(), 0);

    key(Qt::Key_PageUp);     // at the top: previous page, at its bottom
    EXPECT_EQ(viewer().absolutePageNo(), 3);
    EXPECT_EQ(vbar().value(), vbar().maximum());

    // Adding Shift takes the page jump away from Ctrl+Home: page 3 stays and the bar goes to 0.
    // The plain Ctrl+Home further down does go to page 1.
    key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);   // only scrolls
    EXPECT_EQ(viewer().absolutePageNo(), 3);
    EXPECT_EQ(vbar().value(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(vbar().value(), vbar().singleStep());
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 4);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 1);

    preview.E_Pagina->setText("99");   // beyond the last page: the viewer stops at the last
    key(Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 4);
    // The edit is rewritten with the page really reached, so the 99 that was typed does not
    // remain.
    EXPECT_EQ(preview.E_Pagina->text(), "4");
}

TEST_F(PreviewFixture, ZoomEntriesSetTheViewerAndGiveTheFocusBack)
{
    // What one list entry should give. A percent of 0 means the zoom mode has no fixed percentage,
    // and the percentage check is skipped.
    struct Case {
        QString entry;
        Viewer::Zoom zoom;
        int percent;
    };
    for (const Case& c : {Case{"Página Inteira", Viewer::Zoom::WholePage, 0}, Case{"Tamanho Normal", Viewer::Zoom::Percentage, 100},
                          Case{"25%", Viewer::Zoom::Percentage, 25}, Case{"Largura da Página", Viewer::Zoom::PageWidth, 0}}) {
        // Puts the focus on the list first; otherwise the page edit could already hold it and the
        // check below would pass without any focus change.
        preview.CB_Zoom->setFocus();
        zoomTo(c.entry);
        EXPECT_EQ(viewer().zoom(), c.zoom) << c.entry.toStdString();
        if (c.percent) {
            EXPECT_EQ(viewer().zoomPercentage(), c.percent);
        }
        EXPECT_EQ(QApplication::focusWidget(), preview.E_Pagina);
    }
    // Whole page fits the window; page width fills it.
    zoomTo("Página Inteira");
    EXPECT_LE(297 * viewer().scale(), viewer().viewport()->height());
}

TEST_F(PreviewFixture, PrintButtonAndCtrlPPrintTheRenderedPages)
{
    QTemporaryDir dir;
    int prints = 0;
    // Replaces the window's printing step with one that writes PDF files, so no printer is needed.
    // The counter goes up inside the file name: the button writes p1.pdf and the menu action
    // p2.pdf.
    preview.PrintDocument = [&](const Document& d, QWidget*) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QString("p%1.pdf").arg(++prints)));
        printDocument(d, printer);
    };
    preview.B_Imprime->click();
    preview.Imprime1->trigger();
    // Stops here unless both routes printed, as the checks below open both files.
    ASSERT_EQ(prints, 2);
    EXPECT_EQ(fixtures::pdfPages(dir.filePath("p1.pdf")), 4);
    EXPECT_TRUE(fixtures::pdfText(dir.filePath("p2.pdf")).contains("Prévia"));
    EXPECT_EQ(renders, 1);
}

TEST_F(PreviewFixture, PagingKeysWorkWhereverTheFocusIs)
{
    zoomTo("150%");
    ASSERT_GT(vbar().maximum(), 0);
    QTest::keyClick(preview.E_Pagina, Qt::Key_Tab);   // on to the zoom list
    ASSERT_EQ(QApplication::focusWidget(), preview.CB_Zoom);
    QTest::keyClick(preview.CB_Zoom, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 4);
    // Page 4 was entered at its top, so one PageDown from there lands at exactly ten single steps.
    QTest::keyClick(preview.CB_Zoom, Qt::Key_PageDown);
    EXPECT_EQ(vbar().value(), 10 * vbar().singleStep());
    EXPECT_EQ(preview.CB_Zoom->currentText(), "150%") << "paging keys do not choose a zoom";

    preview.CB_Zoom->clearFocus();   // no control has the focus: the window takes the keys
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QTest::keyClick(&preview, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    // The bar was ten steps down before the jump to page 1; after this key it must be at 0, which
    // gives the Down key below a known start.
    QTest::keyClick(&preview, Qt::Key_Home);
    EXPECT_EQ(vbar().value(), 0);
    QTest::keyClick(&preview, Qt::Key_Down);
    EXPECT_EQ(vbar().value(), vbar().singleStep());
}

TEST_F(PreviewFixture, ThePageIsWhitePaperAndCanBeSavedAsPdf)
{
    const QImage shot = viewer().viewport()->grab().toImage();
    // The same offset is used for x and y. It passes the empty band around the page and goes a few
    // pixels into the paper, before any printed text.
    const int margin = viewer().deadSpace + 4;   // inside the page, in its blank margin
    EXPECT_EQ(shot.pixelColor(margin, margin), QColor(Qt::white));
    EXPECT_NE(viewer().palette().color(QPalette::Window), QColor(Qt::white)) << "white only as paper";

    QTemporaryDir dir;
    const QString base = dir.filePath("pendencias");
    ui::ScriptedMessages messages;
    // Queues the answers to two save dialogs in order: first a path, then an empty name, which
    // counts as a cancel.
    messages.file(base).file(QString());
    preview.B_SalvaPdf->click();
    ASSERT_EQ(messages.last().via, ui::ShownMessage::Via::SaveFile);
    // The path was given without an extension, so this also checks that the window adds .pdf to
    // it.
    EXPECT_EQ(fixtures::pdfPages(base + ".pdf"), 4);
    EXPECT_TRUE(fixtures::pdfText(base + ".pdf").contains("Prévia"));
    preview.B_SalvaPdf->click();   // cancelled: nothing more is written
    // The folder is new and private to this test, so its whole file list shows that the cancelled
    // save added nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pendencias.pdf"});
    EXPECT_EQ(renders, 1);
}

TEST(ListingPreview, OpensShowingTheWholePage)
{
    db::Query q;
    q.addField("CODIGO", db::FieldType::Integer);
    // Builds the one-row dataset in memory, without a database. The field has to be defined before
    // the dataset opens.
    q.openLocal();
    q.append();
    q.fieldByName("CODIGO").setAsInteger(1);
    q.post();
    ui::Column column;
    column.fieldName = "CODIGO";
    column.caption = "Código";
    column.width = 60;
    TListagemOrigem origin;
    origin.DataSet = &q;
    origin.Colunas.push_back(&column);
    QString zoomShown;
    // Starts at a value that differs from the expected one, so the test fails if the callback
    // below does not run.
    Viewer::Zoom zoom = Viewer::Zoom::Percentage;
    // Queued before the listing opens, because Imprime does not return while the modal preview is
    // up. The callback runs inside the preview's own event loop, copies what it needs while the
    // window exists, and then closes it so the call can return.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        zoomShown = preview->CB_Zoom->currentText();
        zoom = preview->ppViewer1->zoom();
        preview->B_Sair->click();
    });
    TF_Listagem5::Imprime(origin, false, "Forma de Pagamento");
    // The listing opens on the whole page, unlike a preview shown directly, which starts at page
    // width.
    EXPECT_EQ(zoomShown, "Página Inteira");
    EXPECT_EQ(zoom, Viewer::Zoom::WholePage);
}
