#include "platform/ui/LongStatement.h"
#include "platform/ui/BusyInput.h"
#include "platform/db/StatementWatch.h"
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace ui {

LongStatement::LongStatement(QWidget* over, const QString& text) : over_(over), text_(text)
{
    previous_ = db::setStatementWatcher([this](double seconds) { return poll(seconds); });
}

LongStatement::~LongStatement()
{
    db::setStatementWatcher(std::move(previous_));
    if (busy_) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    delete label_.data();
}

void LongStatement::showBusy()
{
    busy_ = true;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    qApp->installEventFilter(this);
    if (over_) {
        label_ = new QLabel(text_, over_);
        label_->setObjectName(QStringLiteral("LongStatementStatus"));
        label_->setAlignment(Qt::AlignCenter);
        label_->setAutoFillBackground(true);
        label_->setFrameShape(QFrame::Box);
        label_->setMargin(8);
        label_->adjustSize();
        label_->move((over_->width() - label_->width()) / 2, (over_->height() - label_->height()) / 2);
        label_->show();
        label_->raise();
    }
}

// Called by the engine every few thousand steps of work: cheap until the statement has run a while,
// then it lets the window paint (and Esc through) about twenty times a second.
bool LongStatement::poll(double seconds)
{
    if (seconds < kDelaySeconds)
        return cancelled_;
    if (!busy_)
        showBusy();
    if (seconds - lastEvents_ >= 0.05 || lastEvents_ < 0 || seconds < lastEvents_) {
        lastEvents_ = seconds;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return cancelled_;
}

bool LongStatement::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing may start while the engine is busy in this very call; Esc interrupts it.
    switch (busyInput(event)) {
    case BusyInput::Escape:
        cancelled_ = true;
        return true;
    case BusyInput::Drop:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace ui
