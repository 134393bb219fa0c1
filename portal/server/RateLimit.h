#pragma once
// Requests per client within a rate: a bucket of `burst` requests per client, refilled at `perMinute`.
// A costly request (a token that opens nothing) takes more from the bucket.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace portal {

class RateLimit {
public:
    RateLimit(int perMinute, int burst);
    bool allow(const std::string& client, int cost = 1);

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point at;
    };
    const double perSecond_;
    const double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace portal
