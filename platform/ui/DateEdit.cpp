#include "platform/ui/DateEdit.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Messages.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace ui {

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    // '0': optional digit, so a half-typed date stays in the edit until its exit check refuses it.
    setInputMask(QStringLiteral("00/00/0000; "));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    connect(this, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
    setExitCheck(this, [this] { return checkDate(); });
}

void DateEdit::setText(const QString& t)
{
    QLineEdit::setText(t);
}

bool DateEdit::isEmpty() const
{
    return displayText().remove(QLatin1Char('/')).trimmed().isEmpty();
}

QDate DateEdit::date() const
{
    const QString t = displayText();
    if (t.contains(QLatin1Char(' ')))
        return {};
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
}

void DateEdit::setDate(const QDate& d)
{
    QLineEdit::setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

bool DateEdit::checkDate()
{
    if (isEmpty() || date().isValid())
        return true;
    MessageDlg(QStringLiteral("'%1' não é uma data válida.").arg(displayText()), MsgKind::Error);
    selectAll();
    return false;
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Keyboard entry selects everything so typing replaces the date from its first digit.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
        || e->reason() == Qt::OtherFocusReason || e->reason() == Qt::ShortcutFocusReason) {
        selectPending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (selectPending_ && hasFocus())
                selectAll();
            selectPending_ = false;
        });
    }
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    // Whatever was typed stays: a late select-all would make the next digit replace it.
    selectPending_ = false;
    QLineEdit::keyPressEvent(e);
}

void DateEdit::inputMethodEvent(QInputMethodEvent* e)
{
    selectPending_ = false;
    QLineEdit::inputMethodEvent(e);
}

} // namespace ui
