#pragma once
// Numeric edit of codes and amounts: filters the keys typed, reads its number from the text and, while it
// has no focus, paints the number with grouping and a fixed count of decimals.
#include <QLineEdit>
#include <functional>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // The module's number format (Brazilian): "," decimals, "." thousands.
    static QChar decimalSeparator() { return QLatin1Char(','); }
    static QChar thousandSeparator() { return QLatin1Char('.'); }

    double Value() const;
    void setValue(double v);

    int Decimals() const { return decimals_; }
    void setDecimals(int d);

    Qt::Alignment Alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a);

    bool ShowSeparator() const { return showSeparator_; }
    void setShowSeparator(bool on);

    // Both 0: no range.
    double MinValue = 0;
    double MaxValue = 0;
    std::function<void(TNumEdit* sender)> OnOutOfRange;

    // The number of a text by the edit's reading rule (digits and the first separator; a leading minus negates).
    static double valueOfText(const QString& text);
    // The text written for a value: exactly `decimals` decimals, no grouping.
    static QString plainText(double v, int decimals);
    // What the edit shows while unfocused.
    QString displayedText() const;

    // The range check run when the focus wants to leave; false when the exit is refused (the handler or a
    // beep has then run and the text is selected).
    bool checkExit();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    enum class Key { Char, Backspace, Copy, Paste, Cut, Other };
    void typeKey(QKeyEvent* e, Key kind, QChar ch);
    int selStart() const;
    bool allSelected() const;

    int decimals_ = 2;
    Qt::Alignment alignment_ = Qt::AlignRight;
    bool showSeparator_ = true;
    bool selectOnClick_ = false;
};
