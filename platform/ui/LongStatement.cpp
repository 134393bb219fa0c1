#include "platform/ui/LongStatement.h"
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
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            cancelled_ = true;
        return true;
    case QEvent::ShortcutOverride:
        event->accept();   // taken as a key press, so no shortcut fires
        return true;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Close:
    case QEvent::ContextMenu:
        return true;   // nothing may start while the engine is busy in this very call
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace ui
