#pragma once
// The sending service of queued notifications: every unsent e-mail notification of a company the
// session user may use is claimed (so two senders never send one notification twice), sent with its
// attachments through the company's mail server, and marked sent only after the server accepted it;
// otherwise the failure text is recorded and the notification waits for the next run.
#include <QString>
#include <functional>

namespace notify {

// The statement listing the notifications (queued first, then sent), for the command line.
QString outboxListSql();

struct OutboxRun {
    int limit = 0;                                    // 0: every queued notification
    std::function<void(const QString&)> progress;     // one line per notification
};

struct OutboxResult {
    int sent = 0;
    int failed = 0;
};

OutboxResult sendQueued(const OutboxRun& run);

} // namespace notify
