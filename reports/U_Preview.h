#pragma once
// The report preview window: a report rendered once per showing, paged, zoomed and printed.
#include "platform/report/Viewer.h"
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;

namespace report {
class Report;
struct Document;
} // namespace report
namespace ui {
class ToolButton;
}

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report and shows the window modally; the caller releases the window afterwards.
    void Execute(report::Report& Report);
    // Attaches without showing (Execute without the modal run).
    void Attach(report::Report& Report);

    report::Viewer* ppViewer1 = nullptr;
    bool Executed = false;

    ui::ToolButton* B_Sair = nullptr;
    ui::ToolButton* B_Imprime = nullptr;
    ui::ToolButton* B_SalvaPdf = nullptr;
    ui::ToolButton* B_Primeira = nullptr;
    ui::ToolButton* B_Anterior = nullptr;
    QLineEdit* E_Pagina = nullptr;
    ui::ToolButton* B_Proxima = nullptr;
    ui::ToolButton* B_Ultima = nullptr;
    QComboBox* CB_Zoom = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* IrPagina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Sair1 = nullptr;

    // The zoom each showing starts with: page width for reports, the whole page for run-time listings.
    report::Viewer::Zoom StartZoom = report::Viewer::Zoom::PageWidth;

    // Prints the rendered pages from "&Imprime"; the print dialog by default (tests print to a PDF).
    std::function<void(const report::Document&, QWidget*)> PrintDocument;

    void B_SairClick();
    void B_ImprimeClick();
    // Asks for a file name and writes the rendered pages there as a PDF.
    void B_SalvaPdfClick();
    void CB_ZoomChange(int index);
    void GotoTypedPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void renderOnce();
    // The paging keys, wherever the focus is; Enter only in the page-number edit, and the zoom list keeps
    // its own arrows, Home and End.
    bool pageKey(QObject* from, int key, Qt::KeyboardModifiers mods);
    report::Report* report_ = nullptr;
};

extern TF_Preview* F_Preview;
