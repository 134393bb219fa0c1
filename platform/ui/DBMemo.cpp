/*
 * Typing puts the dataset into edit state through an EditBinding, and the text reaches the field
 * when the focus leaves or when the dataset asks for pending data.
 */
#include "platform/ui/DBMemo.h"
#include "platform/db/Field.h"
#include "platform/ui/Focus.h"

namespace ui {

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent),
      binding_(
          [this](db::Field* f) {
              const QString t = f ? f->asString() : QString();
              // Setting equal text would still reset the cursor and the undo history.
              if (t != toPlainText())
                  setPlainText(t);
          },
          [this](db::Field& f) {
              f.setAsString(toPlainText());
              f.setBlobModified(true);
          })
{
    setTabChangesFocus(true);
    // Also fires for the setPlainText above; the binding ignores it while showing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { binding_.userChanged(); });
    setExitCheck(this, [this] {
        updateRecord();
        return true;
    });
}

} // namespace ui
