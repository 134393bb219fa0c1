/*
 * Keeps the number only as the text of the edit: Value reads it back from there and setValue
 * writes it. A key press is sorted by keyPressEvent and then applied by typeKey, which protects
 * the sign, the single separator and the count of decimals. Gaining focus rewrites the text in
 * plain form and selects it, and checkExit tests the range when the focus wants to leave. Without
 * focus, paintEvent draws the grouped form from displayedText and leaves the text alone.
 */
#include "framework/NumEdit.h"
#include "platform/ui/Focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(alignment_ | Qt::AlignVCenter);
    setText(plainText(0, decimals_));
    // Out of range, the focus stays here and the edit's own exit handler does not run.
    ui::setExitCheck(this, [this] { return checkExit(); });
}

// Characters other than ASCII digits and the first separator are skipped, so grouping dots do no
// harm: "-1.234,56" collects "01234.56" and gives -1234.56. The initial "0" makes an empty text or
// a lone "-" read as 0.
double TNumEdit::valueOfText(const QString& text)
{
    QString digits = QStringLiteral("0");
    bool sepSeen = false;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if (c == decimalSeparator() && !sepSeen) {
            digits += QLatin1Char('.');
            sepSeen = true;
        }
    }
    double v = digits.toDouble();
    // Zero is left unsigned, so "-0,00" does not become a negative zero.
    if (text.startsWith(QLatin1Char('-')) && v != 0)
        v = -v;
    return v;
}

// Rounding can leave a sign on nothing: -0.004 with two decimals is first "-0.00", which reads
// back as 0, so the sign is dropped and the result is "0,00".
QString TNumEdit::plainText(double v, int decimals)
{
    QString s = QString::number(v, 'f', std::max(0, decimals));
    // Never show "-0,00".
    if (valueOfText(QString(s).replace(QLatin1Char('.'), decimalSeparator())) == 0)
        s.remove(QLatin1Char('-'));
    return s.replace(QLatin1Char('.'), decimalSeparator());
}

double TNumEdit::Value() const { return valueOfText(text()); }

void TNumEdit::setValue(double v)
{
    setText(plainText(v, decimals_));
    if (hasFocus())
        selectAll();
}

void TNumEdit::setDecimals(int d)
{
    // The text itself is not rewritten here. The unfocused painting uses the new count at once,
    // and the text follows at the next setValue or when the focus enters.
    decimals_ = std::max(0, d);
    update();
}

void TNumEdit::setAlignment(Qt::Alignment a)
{
    alignment_ = a & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(alignment_ | Qt::AlignVCenter);
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    showSeparator_ = on;
    update();
}

QString TNumEdit::displayedText() const
{
    const double v = Value();
    if (!showSeparator_)
        return plainText(v, decimals_);
    // The locale is fixed, so the display does not depend on the computer's settings: 1234567.891
    // with two decimals shows as "1.234.567,89".
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    br.setNumberOptions(QLocale::DefaultNumberOptions);
    QString s = br.toString(v, 'f', decimals_);
    if (valueOfText(plainText(v, decimals_)) == 0)
        s.remove(QLatin1Char('-'));
    return s;
}

// With a selection the cursor may be at either end of it, so the start is taken from the
// selection.
int TNumEdit::selStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

// An empty text also counts as all selected, since both sizes are 0. That is what lets a minus be
// typed into an empty edit.
bool TNumEdit::allSelected() const { return selectedText().size() == text().size(); }

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    Key kind = Key::Other;
    QChar ch;
    // The clipboard keys are matched before the switch, so a combination such as Shift+Delete is
    // taken as a cut where the platform defines it so, not as a plain Delete.
    if (e->matches(QKeySequence::Copy))
        kind = Key::Copy;
    else if (e->matches(QKeySequence::Paste))
        kind = Key::Paste;
    else if (e->matches(QKeySequence::Cut))
        kind = Key::Cut;
    else if (e->key() == Qt::Key_Backspace)
        kind = Key::Backspace;
    else {
        switch (e->key()) {
        // Keys that do not type a character keep their normal editing or dialog meaning.
        case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Insert: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return:
        case Qt::Key_Enter: case Qt::Key_Escape:
            QLineEdit::keyPressEvent(e);
            return;
        default:
            break;
        }
        const QString t = e->text();
        // Keys without text, such as Shift on its own, are left to the line edit.
        if (t.isEmpty()) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        kind = Key::Char;
        ch = t.at(0);
    }
    typeKey(e, kind, ch);
}

void TNumEdit::typeKey(QKeyEvent* e, Key kind, QChar ch)
{
    const QChar sep = decimalSeparator();
    // Comma and dot both count as the decimal separator, so the dot of a numeric keypad works too.
    if (kind == Key::Char && (ch == QLatin1Char(',') || ch == QLatin1Char('.')))
        ch = sep;
    if (kind == Key::Char && !(ch.isDigit() && ch.unicode() < 128) && ch != QLatin1Char('-') && ch != sep) {
        QApplication::beep();
        return;
    }
    const bool minus = kind == Key::Char && ch == QLatin1Char('-');
    const bool isSep = kind == Key::Char && ch == sep;

    // Nothing may be typed in front of the sign.
    if (Value() < 0 && selStart() == 0 && !hasSelectedText() && !minus)
        return;
    if (isSep && decimals_ == 0)
        return;

    // Minus switches the sign and the caret moves with the digits: "12,50" with the caret at 2
    // becomes "-12,50" with the caret at 3, and a second minus undoes it. A zero value is left as
    // it is, unless the whole text is selected or empty; then the minus starts a new number.
    if (minus) {
        if (allSelected()) {
            insert(QStringLiteral("-"));
            return;
        }
        const double v = Value();
        const int pos = cursorPosition();
        if (v > 0) {
            setText(QLatin1Char('-') + text());
            setCursorPosition(pos + 1);
        } else if (v < 0) {
            setText(text().mid(1));
            setCursorPosition(std::max(0, pos - 1));
        }
        return;
    }

    if (isSep) {
        const int at = text().indexOf(sep);
        // A second separator is not inserted; the caret jumps behind the existing one. If
        // everything is selected, the separator replaces the text instead.
        if (at >= 0 && !allSelected()) {
            setCursorPosition(at + 1);
            return;
        }
        if (hasSelectedText())
            del();   // the separator replaces the selection
        const int pos = cursorPosition();
        // Digits beyond the allowed decimals are cut before the separator goes in. With two
        // decimals, "12345" and the caret at 1 is cut to "123" and becomes "1,23".
        if (text().size() - pos > decimals_) {
            setText(text().left(pos + decimals_));
            setCursorPosition(pos);
        }
        insert(QString(sep));
        return;
    }

    // Decimal places full: a new digit overwrites from the caret by dropping the last one, and cannot be
    // appended at the end. Keys that type nothing (backspace, copy, cut) never drop a digit.
    const bool inserts = kind == Key::Char || kind == Key::Paste;
    const int at = text().indexOf(sep);
    const int pos = cursorPosition();
    // Applies only behind the separator. With two decimals, typing 9 in "12,34" with the caret at
    // 3 first leaves "12,3" and then gives "12,93".
    if (inserts && at >= 0 && pos > at && text().size() - at - 1 >= decimals_ && !hasSelectedText()) {
        if (pos < text().size()) {
            QString t = text();
            t.chop(1);
            setText(t);
            setCursorPosition(pos);
        } else {
            QApplication::beep();
            return;
        }
    }
    if (kind == Key::Char)
        insert(QString(ch));
    else
        QLineEdit::keyPressEvent(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    setText(plainText(Value(), decimals_));
    selectAll();
    // The press that brought the focus would place the caret and lose the selection. This flag
    // makes the press and its release select everything again; later clicks place the caret as
    // usual.
    selectOnClick_ = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    selectOnClick_ = false;
    QLineEdit::focusOutEvent(e);
    update();
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    if (selectOnClick_)
        selectAll();
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (selectOnClick_) {
        selectAll();
        selectOnClick_ = false;
    }
}

bool TNumEdit::checkExit()
{
    if (MinValue == 0 && MaxValue == 0)
        return true;
    const double v = Value();
    // Both limits belong to the range: with 1 to 10, the value 10 may leave and 11 may not.
    if (v >= MinValue && v <= MaxValue)
        return true;
    if (OnOutOfRange)
        OnOutOfRange(this);
    else
        QApplication::beep();
    selectAll();
    return false;
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    p.drawText(r, int(alignment_ | Qt::AlignVCenter), displayedText());
}
