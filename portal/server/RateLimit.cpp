/*
 * Decides whether a client may make a request, with one bucket per client refilled from the time
 * elapsed at each call, so no timer is needed. A mutex guards the table, and threads may call
 * allow concurrently.
 */
#include "portal/server/RateLimit.h"

#include <algorithm>

namespace portal {

namespace {
// Beyond this many clients the full buckets are forgotten, so the table cannot grow without end.
constexpr size_t kMaxClients = 10000;
} // namespace

RateLimit::RateLimit(int perMinute, int burst) : perSecond_(perMinute / 60.0), burst_(burst) {}

bool RateLimit::allow(const std::string& client, int cost)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    auto refill = [&](Bucket& b) {
        const double seconds = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(burst_, b.tokens + seconds * perSecond_);
        b.at = now;
    };
    if (buckets_.size() > kMaxClients) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            refill(it->second);
            // Dropping a full bucket loses nothing, since a returning client starts with a full
            // one.
            it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh)
        refill(b);
    // A refusal takes nothing from the bucket.
    if (b.tokens < cost)
        return false;
    b.tokens -= cost;
    return true;
}

} // namespace portal
