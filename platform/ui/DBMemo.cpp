#include "platform/ui/DBMemo.h"
#include "platform/db/Field.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

namespace ui {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    link_.onDataChange = [this] { showField(); };
    link_.onUpdateData = [this] { updateRecord(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_ || !link_.dataSource())
            return;
        // Marked first: starting the edit refreshes the controls, which must keep what was typed.
        modified_ = true;
        bool ok = false;
        guarded([&] { ok = link_.edit(); });
        if (!ok) {
            modified_ = false;
            beep();
            showField();
            return;
        }
    });
    setExitCheck(this, [this] {
        updateRecord();
        return true;
    });
}

void DBMemo::updateRecord()
{
    if (!modified_)
        return;
    db::Field* f = link_.field();
    if (!f || !link_.editing())
        return;
    f->setAsString(toPlainText());
    f->setBlobModified(true);
    modified_ = false;
}

void DBMemo::showField()
{
    if (modified_ && link_.editing())
        return;
    modified_ = false;
    db::Field* f = link_.field();
    QString t = f ? f->asString() : QString();
    if (t == toPlainText())
        return;
    showing_ = true;
    setPlainText(t);
    showing_ = false;
}

} // namespace ui
