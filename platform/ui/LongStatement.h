#pragma once
// Keeps a screen alive while one of its statements runs long. For the lifetime of the object, a statement
// of this thread that has run for half a second shows the busy cursor and a status text over the widget
// given, the window keeps painting, and Esc interrupts the statement (it then fails with a
// db::DatabaseError that db::isInterruption recognises). Other input is dropped while the statement runs.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace ui {

class LongStatement : public QObject {
public:
    explicit LongStatement(QWidget* over, const QString& text = QStringLiteral("Consultando... (Esc cancela)"));
    ~LongStatement() override;
    LongStatement(const LongStatement&) = delete;
    LongStatement& operator=(const LongStatement&) = delete;

    bool cancelled() const { return cancelled_; }
    static constexpr double kDelaySeconds = 0.5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool poll(double seconds);
    void showBusy();

    QPointer<QWidget> over_;
    QString text_;
    QPointer<QLabel> label_;
    bool busy_ = false;
    bool cancelled_ = false;
    double lastEvents_ = -1;
    std::function<bool(double)> previous_;
};

} // namespace ui
