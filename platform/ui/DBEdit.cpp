#include "platform/ui/DBEdit.h"
#include "platform/db/Field.h"
#include "platform/ui/Focus.h"
#include <QKeyEvent>
#include <QValidator>

namespace ui {

namespace {

// What a number field takes as it is typed: digits (no more than the field holds), a leading minus unless
// the edit is unsigned and, unless the number is whole, the separators. Letters never get in, so leaving
// never meets them.
class NumberInput : public QValidator {
public:
    explicit NumberInput(QObject* parent) : QValidator(parent) {}
    bool whole = false;
    bool negative = true;
    int max = 15;

    State validate(QString& text, int&) const override
    {
        int digits = 0;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isDigit())
                ++digits;
            else if (c == QLatin1Char('-') ? !negative || i != 0 : whole || (c != QLatin1Char(',') && c != QLatin1Char('.')))
                return Invalid;
        }
        return digits > max ? Invalid : Acceptable;
    }
};

// The digits a number field holds exactly: a double's 15, or an integer's 18.
int maxDigits(const db::Field& f) { return f.dataType() == db::FieldType::Integer ? 18 : 15; }

} // namespace

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent),
      binding_([this](db::Field* f) { showValue(f); }, [this](db::Field& f) { f.setAsString(text()); })
{
    connect(this, &QLineEdit::textEdited, this, [this] { binding_.userChanged(); });
    setExitCheck(this, [this] {
        try {
            updateRecord();
        } catch (...) {
            selectAll();
            throw;
        }
        return true;
    });
}

void DBEdit::showValue(db::Field* f)
{
    QString t;
    if (f)
        t = hasFocus() && binding_.link.canModify() ? f->text() : f->displayText();
    if (f) {
        if (f->size > 0)
            setMaxLength(f->size);
        Qt::Alignment a = f->alignment & Qt::AlignHorizontal_Mask;
        const bool number = f->dataType() == db::FieldType::Integer || f->dataType() == db::FieldType::Float;
        if (number && a == Qt::AlignLeft)
            a = Qt::AlignRight;   // numbers stand right unless their field says otherwise
        if (number && (!validator() || validator() == numbers_)) {   // a screen's own filter stays
            if (!numbers_)
                numbers_ = new NumberInput(this);
            auto* n = static_cast<NumberInput*>(numbers_);
            n->whole = f->dataType() == db::FieldType::Integer;
            n->negative = !unsigned_;
            n->max = maxDigits(*f);
            setValidator(n);
        }
        setAlignment(a | Qt::AlignVCenter);
    }
    if (t != text())
        setText(t);
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    binding_.showField();
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    binding_.showField();
}

void DBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && modified()) {
        reset();
        selectAll();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace ui
