/*
 * Runs a callable on a thread of its own while a nested event loop keeps the calling thread
 * painting. An event filter on the whole application drops other input, and a click on the cancel
 * button, which Esc also triggers, raises one atomic flag for the work to read. Cursor, filter and
 * panel are undone before an exception of the work is rethrown to the caller.
 */
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/BusyInput.h"
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <exception>
#include <memory>

namespace ui {

namespace {

// Lets through what the status panel needs (painting, its button, Esc) and drops the rest, so nothing
// else starts while the work runs.
class Waiting : public QObject {
public:
    Waiting(QWidget* panel, QPushButton* cancel) : panel_(panel), cancel_(cancel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool onPanel = watched == cancel_ || (panel_ && watched == panel_);
        switch (busyInput(event)) {
        // A disabled button ignores click(), so a second Esc has no effect; the key is swallowed
        // either way.
        case BusyInput::Escape:
            if (cancel_)
                cancel_->click();
            return true;
        case BusyInput::Drop:
            // The panel's own button still takes its click.
            return !(onPanel && dynamic_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> panel_;
    QPointer<QPushButton> cancel_;
};

} // namespace

void runInBackground(QWidget* over, const QString& text, const CancellableWork& work)
{
    std::atomic_bool cancel{false};
    // Written by the worker and read here only after wait(), so it needs no lock.
    std::exception_ptr failure;

    std::unique_ptr<QFrame> panel;
    QPushButton* button = nullptr;
    QLabel* status = nullptr;
    if (over) {
        panel = std::make_unique<QFrame>(over->window());
        panel->setObjectName(QStringLiteral("BackgroundWorkStatus"));
        panel->setFrameShape(QFrame::Box);
        panel->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(panel.get());
        status = new QLabel(text, panel.get());
        button = new QPushButton(QStringLiteral("Cancelar"), panel.get());
        button->setObjectName(QStringLiteral("BackgroundWorkCancel"));
        button->setCursor(Qt::ArrowCursor);
        row->addWidget(status);
        row->addWidget(button);
        panel->adjustSize();
        QWidget* w = over->window();
        // Centred in the window: 1000 pixels wide with a panel of 300 gives x = 350.
        panel->move((w->width() - panel->width()) / 2, (w->height() - panel->height()) / 2);
        panel->show();
        panel->raise();
        // Only raises the flag; the panel stays until the work itself returns.
        QObject::connect(button, &QPushButton::clicked, panel.get(), [&cancel, button, status] {
            cancel = true;
            button->setEnabled(false);
            status->setText(QStringLiteral("Cancelando..."));
        });
    }
    Waiting filter(panel.get(), button);
    qApp->installEventFilter(&filter);
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(cancel);
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept for
            // the caller.
            failure = std::current_exception();
        }
    }));
    // Queued, so a finish that comes before exec() waits as an event and still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();

    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&filter);
    panel.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace ui
