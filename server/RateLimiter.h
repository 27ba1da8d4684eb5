#pragma once
// Token buckets by key (a keyed hash of an address, or of a bearer token): `rate` requests a second on
// average, `burst` at once. Kept in memory, in shards so threads seldom meet; buckets that refilled are
// forgotten. Each copy of the server limits on its own; behind a balancer the limit is per copy.
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lbserver {

class RateLimiter {
public:
    RateLimiter(double rate, double burst) : _rate(rate), _burst(burst) {}
    bool Enabled() const { return _rate > 0; }
    // 0 when the request may go ahead, else the seconds to wait (for Retry-After).
    int Take(const std::string& key);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        std::chrono::steady_clock::time_point swept{};
    };
    double _rate, _burst;
    std::array<Shard, 16> _shards;
};

}  // namespace lbserver
