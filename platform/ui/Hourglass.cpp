/*
 * Pushes and pops Qt's stack of override cursors, so nested objects work.
 */
#include "platform/ui/Hourglass.h"
#include <QApplication>
#include <QCursor>

namespace ui {

Hourglass::Hourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

} // namespace ui
