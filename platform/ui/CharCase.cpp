/*
 * Keeps the case through a validator that rewrites the text in place and accepts everything.
 * charCase reads the setting back from that validator, so no other state is held.
 */
#include "platform/ui/CharCase.h"
#include <QLineEdit>
#include <QValidator>

namespace ui {

namespace {

// The line edit runs its validator on every change and takes the text it hands back.
class CaseValidator : public QValidator {
public:
    CaseValidator(CharCase c, QObject* parent) : QValidator(parent), case_(c) {}
    CharCase charCase() const { return case_; }

    State validate(QString& input, int&) const override
    {
        input = case_ == CharCase::Upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    CharCase case_;
};

} // namespace

void setCharCase(QLineEdit* edit, CharCase c)
{
    const QValidator* old = edit->validator();
    if (c == CharCase::Normal) {
        // Normal removes only a case validator; one of another kind stays.
        if (dynamic_cast<const CaseValidator*>(old))
            edit->setValidator(nullptr);
    } else {
        edit->setValidator(new CaseValidator(c, edit));
        const QString t = edit->text();   // what is there already
        edit->setText(c == CharCase::Upper ? t.toUpper() : t.toLower());
    }
    // setValidator does not delete the validator it replaces. This one is deleted last, once the
    // edit no longer uses it, and only if the edit is its parent.
    if (auto* v = dynamic_cast<const CaseValidator*>(old); v && v->parent() == edit)
        delete v;
}

CharCase charCase(const QLineEdit* edit)
{
    auto* v = dynamic_cast<const CaseValidator*>(edit->validator());
    return v ? v->charCase() : CharCase::Normal;
}

} // namespace ui
