#pragma once
// Work that waits on something outside (a mail server) without freezing the screen: it runs on a thread of
// its own while the window keeps painting, with the busy cursor and a status text over the window and a
// "Cancelar" button (Esc too) that asks the work to stop. Other input is dropped until the work returns.
// The work must not touch widgets or the database connection: those belong to the screen's thread.
#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace ui {

using CancellableWork = std::function<void(const std::atomic_bool& cancel)>;

// Returns once work has returned; what it threw is thrown here. The status panel's object name is
// "BackgroundWorkStatus" and its button's "BackgroundWorkCancel".
void runInBackground(QWidget* over, const QString& text, const CancellableWork& work);

} // namespace ui
