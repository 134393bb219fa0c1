#pragma once
// Acts on each modal window of a screen test as it opens, in order: a step gets the window and drives it
// with real input (clicks, keys) until it closes.
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

class ModalDriver : public QObject {
public:
    explicit ModalDriver(QList<std::function<void(QWidget*)>> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == last_ || steps_.isEmpty())
                return;
            last_ = w;
            steps_.takeFirst()(w);
        });
        timer_.start();
    }
    int left() const { return int(steps_.size()); }

private:
    QList<std::function<void(QWidget*)>> steps_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

} // namespace testsupport
