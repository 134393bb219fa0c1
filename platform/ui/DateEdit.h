#pragma once
// A masked date edit: "dd/mm/yyyy" typed over the mask, the empty text is the blank mask "  /  /    ".
// Leaving it with a text that is not a whole valid date is refused with a message.
#include <QDate>
#include <QLineEdit>

namespace ui {

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    static QString emptyText() { return QStringLiteral("  /  /    "); }

    // The text with the mask's blanks, "  /  /    " when empty.
    QString text() const { return displayText(); }
    void setText(const QString& t);
    bool isEmpty() const;
    // The date typed; null when empty or not a valid date.
    QDate date() const;
    void setDate(const QDate& d);   // a null date empties the edit
    void clear() { setDate(QDate()); }

    // The check run when the focus leaves: true for an empty or valid date; otherwise tells the user,
    // selects the text and returns false.
    bool checkDate();

signals:
    void dateChanged(const QDate& d);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    // Entering by keyboard selects the whole date once the focus has settled, unless typing began first
    // (a grid cell opened by a key receives that key right after the focus).
    bool selectPending_ = false;
};

} // namespace ui
