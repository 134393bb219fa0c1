#include "apps/erp-host/Tour.h"
#include "apps/erp-host/HostSession.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace erphost {

namespace {

// Large enough for every column caption of the grids to be read on the pictures.
const QSize kWindowSize(1200, 700);
// Polls for a modal screen; the bound only keeps a screen that never opens from hanging the tour.
constexpr int kPollMs = 50;
constexpr int kPollTries = 400;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QWidget* shownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QAbstractButton* button(QWidget* screen, const QString& name)
{
    auto* b = screen->findChild<QAbstractButton*>(name);
    if (!b)
        throw HostError(QStringLiteral("the tour found no button %1 on %2").arg(name, screen->objectName()).toStdString());
    return b;
}

// A double click as the mouse sends it: press, release, double click, release.
void doubleClick(QWidget* target, const QPoint& at)
{
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    const std::pair<QEvent::Type, Qt::MouseButtons> steps[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton},
        {QEvent::MouseButtonRelease, Qt::NoButton},
        {QEvent::MouseButtonDblClick, Qt::LeftButton},
        {QEvent::MouseButtonRelease, Qt::NoButton},
    };
    for (const auto& [type, buttons] : steps) {
        QMouseEvent e(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
}

// The view of that name on the screen itself (the item screens, children of the order screen, have their own
// grids of the same names).
QAbstractItemView* viewOn(QWidget* screen, const QString& name)
{
    for (auto* v : screen->findChildren<QAbstractItemView*>(name))
        if (v->window() == screen)
            return v;
    throw HostError(QStringLiteral("the tour found no grid %1 on %2").arg(name, screen->objectName()).toStdString());
}

int columnCaptioned(const QAbstractItemView* view, const QString& caption)
{
    const QAbstractItemModel* m = view->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    throw HostError(QStringLiteral("the tour found no column %1 on %2").arg(caption, view->objectName()).toStdString());
}

// Reads a grid's rows to the end, as scrolling through it does: a grid holds only the rows read so far, and
// on a server they arrive as the grid asks for them.
int allRows(const QAbstractItemView* view)
{
    QAbstractItemModel* m = view->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    return m->rowCount();
}

// Puts the grid on the row whose column shows the text, as a click on it does; false when no row does.
bool goToRow(QAbstractItemView* view, int column, const QString& text)
{
    const int rows = allRows(view);
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < rows; ++r) {
        const QModelIndex at = m->index(r, column);
        if (at.data().toString().trimmed() == text) {
            view->setCurrentIndex(at);
            return true;
        }
    }
    return false;
}

// Runs a statement keyed by an order ("YEAR/NUMBER" as :ano and :numero) on the host's connection and gives
// the named columns of its first row as codes ("" when null, or for every column when the key is malformed).
QStringList orderCodes(std::int32_t connection, const QString& order, const QStringList& sql,
                       const QStringList& columns)
{
    const QStringList key = order.split(QLatin1Char('/'));
    if (key.size() != 2)
        return QStringList(columns.size(), QString());
    QStringList out;
    db::Database link(QStringLiteral("ERP_Tour"));
    link.attach(connection);
    db::Query q(QStringLiteral("ERP_Tour"));
    q.setSql(sql);
    q.paramByName(QStringLiteral("ano")).setAsFloat(key[0].toDouble());
    q.paramByName(QStringLiteral("numero")).setAsFloat(key[1].toDouble());
    q.open();
    for (const QString& column : columns) {
        const db::Field& field = q.fieldByName(column);
        out << (field.isNull() ? QString() : QString::number(field.asInteger()));
    }
    q.close();
    link.detach();
    return out;
}

// Whether an order has a line in its payment schedule.
bool hasPaymentLine(std::int32_t connection, const QString& order)
{
    return orderCodes(connection, order, QStringList{
        QStringLiteral("SELECT COUNT(*) LINHAS FROM ORVIK_MAT.PAGAMENTO_ORDEM"),
        QStringLiteral(" WHERE ANO_ORDEM_COMPRA = :ano AND NUMERO_ORDEM_COMPRA = :numero"),
    }, {QStringLiteral("LINHAS")}).value(0).toInt() > 0;
}

// The materials of an order's first item kept in lots and first item bought by size ("" when none).
struct ItemsWorthShowing {
    QString lotMaterial;
    QString sizeMaterial;
};

ItemsWorthShowing itemsOf(std::int32_t connection, const QString& order)
{
    const QStringList codes = orderCodes(connection, order, QStringList{
        QStringLiteral("SELECT (SELECT MIN(I.CODIGO_MATERIAL) FROM ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral("         WHERE I.ANO_ORDEM_COMPRA = :ano AND I.NUMERO_ORDEM_COMPRA = :numero"),
        QStringLiteral("           AND EXISTS (SELECT 1 FROM ORVIK_MAT.LOTE_VALIDADE L"),
        QStringLiteral("                        WHERE L.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)) LOTES,"),
        QStringLiteral("       (SELECT MIN(I.CODIGO_MATERIAL) FROM ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral("         WHERE I.ANO_ORDEM_COMPRA = :ano AND I.NUMERO_ORDEM_COMPRA = :numero"),
        QStringLiteral("           AND EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA_GRADE G"),
        QStringLiteral("                        WHERE G.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA AND G.TIPO = 2)) GRADE"),
        QStringLiteral("  FROM DUAL"),
    }, {QStringLiteral("LOTES"), QStringLiteral("GRADE")});
    return {codes[0], codes[1]};
}

// The material of an order's first item of direct application split over two cost distribution rows, alone
// on the order with that material ("" when none).
QString distributedMaterialOf(std::int32_t connection, const QString& order)
{
    return orderCodes(connection, order, QStringList{
        QStringLiteral("SELECT MIN(I.CODIGO_MATERIAL) MATERIAL FROM ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral(" WHERE I.ANO_ORDEM_COMPRA = :ano AND I.NUMERO_ORDEM_COMPRA = :numero"),
        QStringLiteral("   AND I.TIPO_APLICACAO = 'A'"),
        QStringLiteral("   AND I.VALOR_TOTAL = ROUND(I.QUANTIDADE * I.VALOR_UNITARIO, 2)"),
        QStringLiteral("   AND (SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA_CUSTO C"),
        QStringLiteral("         WHERE C.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA) = 2"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA O"),
        QStringLiteral("                    WHERE O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA"),
        QStringLiteral("                      AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("                      AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("                      AND O.ID_ITEM_COMPRA <> I.ID_ITEM_COMPRA)"),
    }, {QStringLiteral("MATERIAL")}).first();
}

// The supplier of the first overview row with an order of the detail's default period holding an item that
// distributedMaterialOf would show ("" when none).
QString supplierWithDistribution(std::int32_t connection, const QAbstractItemView* suppliers, int codeColumn)
{
    db::Database link(QStringLiteral("ERP_Tour"));
    link.attach(connection);
    db::Query q(QStringLiteral("ERP_Tour"));
    q.setSql(QStringList{
        QStringLiteral("SELECT COUNT(*) N FROM ORVIK_MAT.ORDEM_COMPRA O, ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral(" WHERE O.CODIGO_FORNECEDOR = :fornecedor AND O.ENVIADA = 1"),
        QStringLiteral("   AND O.DATA_EMISSAO >= TRUNC(SYSDATE) - 365"),   // the detail's default period
        QStringLiteral("   AND O.DATA_BAIXA IS NULL AND I.APROVADO = 1"),   // still pending, as the detail lists them
        QStringLiteral("   AND I.QUANTIDADE_RECEBIDA < I.QUANTIDADE"),
        QStringLiteral("   AND I.VALOR_TOTAL = ROUND(I.QUANTIDADE * I.VALOR_UNITARIO, 2)"),   // no discount, tax or surcharge
        QStringLiteral("   AND I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND I.TIPO_APLICACAO = 'A'"),
        QStringLiteral("   AND (SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA_CUSTO C"),
        QStringLiteral("         WHERE C.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA) = 2"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA D"),
        QStringLiteral("                    WHERE D.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA"),
        QStringLiteral("                      AND D.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("                      AND D.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("                      AND D.ID_ITEM_COMPRA <> I.ID_ITEM_COMPRA)"),
    });
    QString found;
    const int rows = allRows(suppliers);
    const QAbstractItemModel* m = suppliers->model();
    for (int r = 0; r < rows && found.isEmpty(); ++r) {
        const QString code = m->index(r, codeColumn).data().toString().trimmed();
        q.close();
        q.paramByName(QStringLiteral("fornecedor")).setAsFloat(code.toDouble());
        q.open();
        if (q.fieldByName(QStringLiteral("N")).asInteger() > 0)
            found = code;
    }
    q.close();
    link.detach();
    return found;
}

// The supplier and "YEAR/NUMBER" of the company's newest order that the detail lists as pending over its
// default period (empty when there is none).
QStringList newestPendingOrder(std::int32_t connection, int company)
{
    db::Database link(QStringLiteral("ERP_Tour"));
    link.attach(connection);
    db::Query q(QStringLiteral("ERP_Tour"));
    q.setSql(QStringList{
        QStringLiteral("SELECT O.CODIGO_FORNECEDOR, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA FROM ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral(" WHERE O.CODIGO_EMPRESA = :empresa AND O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL"),
        QStringLiteral("   AND O.DATA_EMISSAO BETWEEN TRUNC(SYSDATE) - 365 AND SYSDATE"),
        QStringLiteral("   AND EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral("                WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("                  AND I.APROVADO = 1 AND I.QUANTIDADE_RECEBIDA < I.QUANTIDADE)"),
        QStringLiteral(" ORDER BY O.DATA_EMISSAO DESC, O.ANO_ORDEM_COMPRA DESC, O.NUMERO_ORDEM_COMPRA DESC"),
    });
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.open();
    QStringList found;
    if (!q.isEmpty())
        found = {QString::number(q.field(0).asInteger()),
                 QStringLiteral("%1/%2").arg(q.field(1).asInteger()).arg(q.field(2).asInteger())};
    q.close();
    link.detach();
    return found;
}

// Chooses the company whose entry starts with `code` in the overview's list with the arrow keys and runs the
// query, as the buyer does.
void chooseCompany(QWidget* overview, const QString& code)
{
    auto* company = overview->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox1"));
    if (!company)
        throw HostError("the tour found no company list on the overview");
    const int target = company->findText(code, Qt::MatchStartsWith);
    if (target < 0)
        throw HostError(QStringLiteral("the overview lists no company %1").arg(code).toStdString());
    QApplication::setActiveWindow(overview);
    company->setFocus();
    settle();
    while (company->currentIndex() != target) {
        const int before = company->currentIndex();
        QKeyEvent key(QEvent::KeyPress, before < target ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(company, &key);
        if (company->currentIndex() == before)
            throw HostError("the overview's company list does not move with the arrow keys");
    }
    button(overview, QStringLiteral("b_executa"))->click();
    settle();
}

// Whether the company asks the buyer's mail password before a send.
bool asksMailPassword(std::int32_t connection, int company)
{
    db::Database link(QStringLiteral("ERP_Tour"));
    link.attach(connection);
    db::Query q(QStringLiteral("ERP_Tour"));
    q.setSql(QStringLiteral("SELECT UTILIZA_AUTENTICACAO_SERVIDOR FROM ORVIK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.open();
    const bool asks = !q.eof() && q.fieldByName(QStringLiteral("UTILIZA_AUTENTICACAO_SERVIDOR")).asInteger() == 1;
    q.close();
    link.detach();
    return asks;
}

// The message box showing this text, if one is shown.
QWidget* shownMessage(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

// Enter on a window, as the buyer accepts its default button.
void pressEnter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void pressAltEnter(QWidget* w)
{
    // The key goes to the focused control of the active window, as it does for the buyer.
    QWidget* window = w->window();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    settle();
    w->setFocus();
    settle();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
    QApplication::sendEvent(w, &press);
}

// Modal screens run their own event loop, so failures inside them are kept here and raised afterwards.
struct Tour {
    QDir dir;
    QStringList written;
    QString failure;
    QStringList gaps;   // showcases the database does not hold: reported, not a failure of the module
    std::vector<QPointer<QTimer>> waiting;

    void save(QWidget* screen, const QString& file)
    {
        settle();
        const QString path = dir.filePath(file);
        if (!screen->grab().save(path, "PNG"))
            throw HostError(QStringLiteral("cannot write %1").arg(path).toStdString());
        written << path;
    }

    // Ends every modal screen still open so the tour can unwind after a failure.
    static void closeModals()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal())
                d->reject();
    }

    // Calls `then` with the screen as soon as it is shown; must be armed before the click that opens it.
    void whenShown(const QString& name, std::function<void(QWidget*)> then)
    {
        whenFound(name, [name] { return shownWindow(name); }, std::move(then));
    }

    // The same for a window found by `find` (a message box has no name of its own); `name` tells it in failures.
    void whenFound(const QString& name, std::function<QWidget*()> find, std::function<void(QWidget*)> then)
    {
        auto* timer = new QTimer(qApp);
        timer->setObjectName(name);
        waiting.emplace_back(timer);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, tries, name, find, then] {
            QWidget* screen = find();
            // A modal screen still running its show handlers (which may let events through) is not ready.
            if (screen && screen->isModal() && QApplication::activeModalWidget() != screen)
                screen = nullptr;
            if (!screen && ++*tries < kPollTries)
                return;
            timer->stop();
            timer->setObjectName(QString());
            timer->deleteLater();
            if (!screen) {
                if (failure.isEmpty())
                    failure = QStringLiteral("the screen %1 did not open").arg(name);
                closeModals();
                return;
            }
            try {
                then(screen);
            } catch (const std::exception& e) {
                if (failure.isEmpty())
                    failure = QString::fromUtf8(e.what());
                closeModals();
            }
        });
        timer->start(kPollMs);
    }

    // A screen still awaited once the click that should have opened it has returned never opened.
    void stopWaiting()
    {
        for (const QPointer<QTimer>& timer : waiting) {
            if (timer && !timer->objectName().isEmpty() && failure.isEmpty())
                failure = QStringLiteral("the screen %1 did not open").arg(timer->objectName());
            delete timer.data();
        }
        waiting.clear();
    }
};

} // namespace

QString defaultTourFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("tour"));
}

// The supplier measures of the last year: the chart and three measure columns, saved; then the buyer's own
// choices as they were, since the overview keeps them per user.
void showMeasures(QWidget* overview, Tour& tour)
{
    auto* chart = overview->findChild<QAbstractButton*>(QStringLiteral("ckGrafico"));
    if (!chart)
        throw HostError("the tour found no chart switch on the overview");
    std::vector<QAction*> chosen;
    for (const char* name : {"actPERC_QTDE_NO_PRAZO", "actMEDIA_DIAS_ATRASO", "actPENDENTE_MAIS_60"}) {
        auto* column = overview->findChild<QAction*>(QString::fromLatin1(name));
        if (!column)
            throw HostError(QStringLiteral("the tour found no measure %1 on the overview").arg(QLatin1String(name)).toStdString());
        if (!column->isChecked()) {
            column->trigger();
            chosen.push_back(column);
        }
    }
    const bool chartWasOn = chart->isChecked();
    if (!chartWasOn)
        chart->click();
    // The measure columns stand right of the totals.
    QScrollBar* across = viewOn(overview, QStringLiteral("cxGrid1DBBandedTableView1"))->horizontalScrollBar();
    across->setValue(across->maximum());
    tour.save(overview, QStringLiteral("18-overview-measures.png"));
    across->setValue(0);
    for (QAction* column : chosen)
        column->trigger();
    if (!chartWasOn)
        chart->click();
    settle();
}

QStringList runTour(const QString& folder, std::int32_t connection)
{
    if (!QDir().mkpath(folder))
        throw HostError(QStringLiteral("cannot create the folder %1").arg(folder).toStdString());
    Tour tour;
    tour.dir = QDir(folder);

    settle();
    QWidget* overview = shownWindow(QStringLiteral("F_Follow_Up"));
    if (!overview)
        throw HostError("the tour found no follow-up screen");
    overview->resize(kWindowSize);
    tour.save(overview, QStringLiteral("01-overview.png"));

    button(overview, QStringLiteral("b_executa"))->click();
    tour.save(overview, QStringLiteral("02-overview-results.png"));
    showMeasures(overview, tour);

    QAbstractButton* detailButton = button(overview, QStringLiteral("b_detalhe"));
    if (!detailButton->isEnabled())
        throw TourGap(tour.written, QStringLiteral("the overview found no supplier with orders, so the detail cannot be shown"));

    tour.whenShown(QStringLiteral("F_Detalhe_Follow_up"), [&tour, connection](QWidget* detail) {
        detail->resize(kWindowSize);
        tour.save(detail, QStringLiteral("03-detail.png"));
        QAbstractButton* writeOff = button(detail, QStringLiteral("SpeedButton1"));
        QAbstractButton* leave = button(detail, QStringLiteral("B_Sair"));
        if (!writeOff->isEnabled()) {
            tour.failure = QStringLiteral("the detail's write-off button is disabled");
        } else {
            tour.whenShown(QStringLiteral("F_Justificativa_Baixa_Ordem"), [&tour](QWidget* dialog) {
                tour.save(dialog, QStringLiteral("04-write-off.png"));
                button(dialog, QStringLiteral("B_Cancela"))->click();
            });
            writeOff->click();
        }
        // The order opened is one with a payment schedule, so that a line of it opens the forms register.
        QAbstractItemView* listed = viewOn(detail, QStringLiteral("cxGrid3DBTableView1"));
        const int listedColumn = columnCaptioned(listed, QStringLiteral("O.Compra"));
        for (int r = 0, rows = allRows(listed); r < rows; ++r) {
            const QString code = listed->model()->index(r, listedColumn).data().toString().trimmed();
            if (hasPaymentLine(connection, code)) {
                goToRow(listed, listedColumn, code);
                break;
            }
        }
        QAbstractButton* order = button(detail, QStringLiteral("B_Pedido"));
        if (!order->isEnabled()) {
            tour.failure = QStringLiteral("the detail's order button is disabled");
        } else {
            // Leaving without the close question: the tour changes nothing.
            tour.whenShown(QStringLiteral("F_Compra_Direta_Altera"), [&tour](QWidget* screen) {
                tour.save(screen, QStringLiteral("05-order.png"));
                // The payment forms register, opened from a line of the order's payment schedule: the order
                // is a consultation, so the line opens with a double click on the schedule grid.
                if (auto* pages = screen->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                    if (QWidget* payments = screen->findChild<QWidget*>(QStringLiteral("TabSheet2")))
                        pages->setCurrentWidget(payments);
                settle();
                QAbstractItemView* schedule = viewOn(screen, QStringLiteral("DBGrid2"));
                if (!schedule->model() || schedule->model()->rowCount() == 0) {
                    tour.failure = QStringLiteral("the order shown has no payment schedule line to open");
                } else {
                    tour.whenShown(QStringLiteral("F_Compra_Direta_Altera_Pagamento"), [&tour](QWidget* line) {
                        tour.whenShown(QStringLiteral("F_Forma_Pagamento"), [&tour](QWidget* forms) {
                            tour.save(forms, QStringLiteral("17-payment-forms.png"));
                            button(forms, QStringLiteral("B_Sair"))->click();
                        });
                        button(line, QStringLiteral("b_cad_forma"))->click();
                        button(line, QStringLiteral("B_Sair"))->click();
                    });
                    const int column = schedule->model()->columnCount() > 1 ? 1 : 0;
                    doubleClick(schedule->viewport(), schedule->visualRect(schedule->model()->index(0, column)).center());
                }
                if (auto* dialog = qobject_cast<QDialog*>(screen))
                    dialog->reject();
            });
            order->click();
        }
        // The first item's future deliveries, opened with the arrow key as a buyer does.
        if (auto* items = detail->findChild<QWidget*>(QStringLiteral("cxGrid2DBTableView1"))) {
            items->setFocus();
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(items, &right);
            tour.save(detail, QStringLiteral("08-future-deliveries.png"));
        }
        tour.whenShown(QStringLiteral("F_Detalhe_Follow_Up_Observacao"), [&tour](QWidget* dialog) {
            tour.save(dialog, QStringLiteral("09-observation.png"));
            button(dialog, QStringLiteral("B_Sair"))->click();
        });
        button(detail, QStringLiteral("btnObservacao"))->click();

        // An order with an item kept in lots and an item bought by size: the buyer opens it and changes each of
        // these items from the items grid (Alt+Enter), leaving without saving.
        QAbstractItemView* orders = viewOn(detail, QStringLiteral("cxGrid3DBTableView1"));
        const int orderColumn = columnCaptioned(orders, QStringLiteral("O.Compra"));
        ItemsWorthShowing items;
        QString chosen;
        for (int r = 0, rows = allRows(orders); r < rows && chosen.isEmpty(); ++r) {
            const QString order = orders->model()->index(r, orderColumn).data().toString().trimmed();
            items = itemsOf(connection, order);
            if (!items.lotMaterial.isEmpty() && !items.sizeMaterial.isEmpty())
                chosen = order;
        }
        if (chosen.isEmpty()) {
            tour.failure = QStringLiteral("the detail lists no order with an item in lots and an item by size");
        } else {
            goToRow(orders, orderColumn, chosen);
            tour.whenShown(QStringLiteral("F_Compra_Direta_Altera"), [&tour, items](QWidget* screen) {
                QAbstractItemView* lines = viewOn(screen, QStringLiteral("DBGrid1"));
                const int material = columnCaptioned(lines, QStringLiteral("Material"));
                tour.whenShown(QStringLiteral("F_Compra_Direta_Altera_Item"), [&tour](QWidget* item) {
                    tour.save(item, QStringLiteral("10-item.png"));
                    if (auto* pages = item->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                        pages->setCurrentIndex(pages->count() - 1);
                    tour.save(item, QStringLiteral("11-item-lots.png"));
                    button(item, QStringLiteral("B_Sair"))->click();
                });
                if (goToRow(lines, material, items.lotMaterial))
                    pressAltEnter(lines);
                tour.whenShown(QStringLiteral("F_Compra_Direta_Altera_Item_Grade"), [&tour](QWidget* grade) {
                    tour.save(grade, QStringLiteral("12-item-grade.png"));
                    button(grade, QStringLiteral("B_Sair"))->click();
                });
                if (goToRow(lines, material, items.sizeMaterial))
                    pressAltEnter(lines);
                if (auto* dialog = qobject_cast<QDialog*>(screen))
                    dialog->reject();
            });
            button(detail, QStringLiteral("B_Pedido"))->click();
        }
        leave->click();
    });
    detailButton->click();
    settle();
    tour.stopWaiting();

    // The pending-orders report of the supplier in focus, and its first page in the preview.
    tour.whenShown(QStringLiteral("F_Relatorio_Follow_up_Novo"), [&tour](QWidget* screen) {
        tour.save(screen, QStringLiteral("06-report.png"));
        tour.whenShown(QStringLiteral("F_Preview"), [&tour](QWidget* preview) {
            preview->resize(kWindowSize);
            tour.save(preview, QStringLiteral("07-report-preview.png"));
            button(preview, QStringLiteral("B_Sair"))->click();
        });
        button(screen, QStringLiteral("B_Visualiza"))->click();
        button(screen, QStringLiteral("B_Sair"))->click();
    });
    button(overview, QStringLiteral("b_imprime"))->click();
    settle();
    tour.stopWaiting();

    // Items split over commitments belong to the company that distributes its costs: the buyer chooses it
    // with the keyboard, runs the query and opens the detail of a supplier with such an item.
    chooseCompany(overview, QStringLiteral("(02)"));
    QAbstractItemView* suppliers = viewOn(overview, QStringLiteral("cxGrid1DBBandedTableView1"));
    const int codeColumn = columnCaptioned(suppliers, QStringLiteral("Código"));
    const QString supplier = supplierWithDistribution(connection, suppliers, codeColumn);
    if (supplier.isEmpty() || !goToRow(suppliers, codeColumn, supplier)) {
        tour.gaps << QStringLiteral("the overview of company 02 lists no supplier with an item split over commitments");
    } else {
        tour.whenShown(QStringLiteral("F_Detalhe_Follow_up"), [&tour, connection](QWidget* detail) {
            QAbstractItemView* orders = viewOn(detail, QStringLiteral("cxGrid3DBTableView1"));
            const int orderColumn = columnCaptioned(orders, QStringLiteral("O.Compra"));
            // An item of direct application split over two commitments: the buyer opens it from the order's items,
            // then one of its distribution rows with "Modifica", and leaves both without saving.
            QString distributed;
            QString material;
            for (int r = 0, rows = allRows(orders); r < rows && distributed.isEmpty(); ++r) {
                const QString order = orders->model()->index(r, orderColumn).data().toString().trimmed();
                material = distributedMaterialOf(connection, order);
                if (!material.isEmpty())
                    distributed = order;
            }
            if (distributed.isEmpty()) {
                tour.gaps << QStringLiteral("the detail lists no order with an item split over two commitments");
            } else {
                goToRow(orders, orderColumn, distributed);
                tour.whenShown(QStringLiteral("F_Compra_Direta_Altera"), [&tour, material](QWidget* screen) {
                    QAbstractItemView* lines = viewOn(screen, QStringLiteral("DBGrid1"));
                    tour.whenShown(QStringLiteral("F_Compra_Direta_Altera_Item"), [&tour](QWidget* item) {
                        tour.save(item, QStringLiteral("13-item-distribution.png"));
                        tour.whenShown(QStringLiteral("F_DistribuicaoUtilizacao"), [&tour](QWidget* entry) {
                            tour.save(entry, QStringLiteral("14-distribution-entry.png"));
                            button(entry, QStringLiteral("B_Sair"))->click();
                        });
                        button(item, QStringLiteral("b_alteraDistrib"))->click();
                        button(item, QStringLiteral("B_Sair"))->click();
                    });
                    if (goToRow(lines, columnCaptioned(lines, QStringLiteral("Material")), material))
                        pressAltEnter(lines);
                    if (auto* dialog = qobject_cast<QDialog*>(screen))
                        dialog->reject();
                });
                button(detail, QStringLiteral("B_Pedido"))->click();
            }
            button(detail, QStringLiteral("B_Sair"))->click();
        });
        button(overview, QStringLiteral("b_detalhe"))->click();
        settle();
        tour.stopWaiting();
    }

    // The pending-orders e-mail of a company that asks the buyer's password: the buyer marks a pending order,
    // presses "Enviar Pendências", confirms subject and text and the question, and cancels at the password.
    // Nothing is sent.
    chooseCompany(overview, QStringLiteral("(03)"));
    const QStringList pending = newestPendingOrder(connection, 3);
    QAbstractItemView* suppliers3 = viewOn(overview, QStringLiteral("cxGrid1DBBandedTableView1"));
    if (pending.isEmpty() || !goToRow(suppliers3, columnCaptioned(suppliers3, QStringLiteral("Código")), pending[0])) {
        tour.gaps << QStringLiteral("the overview of company 03 lists no supplier with a pending order of the last year");
    } else {
        tour.whenShown(QStringLiteral("F_Detalhe_Follow_up"), [&tour, connection, pending](QWidget* detail) {
            QAbstractItemView* orders = viewOn(detail, QStringLiteral("cxGrid3DBTableView1"));
            if (!goToRow(orders, columnCaptioned(orders, QStringLiteral("O.Compra")), pending[1])) {
                tour.gaps << QStringLiteral("the detail of company 03 does not list order %1").arg(pending[1]);
            } else {
                QApplication::setActiveWindow(detail);
                orders->setFocus();
                orders->setCurrentIndex(orders->model()->index(orders->currentIndex().row(), 0));   // the mark column
                QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
                QApplication::sendEvent(orders, &space);
                tour.whenShown(QStringLiteral("F_Configuracao_Mail"), [&tour, connection](QWidget* settings) {
                    tour.save(settings, QStringLiteral("15-pending-mail.png"));
                    const QString question = QStringLiteral("Deseja enviar e-mail das pendências ao fornecedor ?");
                    tour.whenFound(question, [question] { return shownMessage(question); },
                                   [&tour, connection](QWidget* box) {
                                       if (!asksMailPassword(connection, 3)) {
                                           // The send would start at once: the tour stops here.
                                           static_cast<QMessageBox*>(box)->reject();
                                           throw HostError("company 03 does not ask the mail password");
                                       }
                                       tour.whenShown(QStringLiteral("F_AutenticaSenha"), [&tour](QWidget* password) {
                                           tour.save(password, QStringLiteral("16-pending-password.png"));
                                           button(password, QStringLiteral("B_Sair"))->click();
                                       });
                                       pressEnter(box);
                                   });
                    button(settings, QStringLiteral("B_OK"))->click();
                });
                button(detail, QStringLiteral("SpeedButton2"))->click();
            }
            button(detail, QStringLiteral("B_Sair"))->click();
        });
        button(overview, QStringLiteral("b_detalhe"))->click();
        settle();
        tour.stopWaiting();
    }

    overview->close();
    settle();
    if (!tour.failure.isEmpty())
        throw HostError(tour.failure.toStdString());
    if (!tour.gaps.isEmpty())
        throw TourGap(tour.written, tour.gaps.join(QStringLiteral("; ")));
    return tour.written;
}

} // namespace erphost
