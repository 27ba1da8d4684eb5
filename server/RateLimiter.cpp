#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace lbserver {

int RateLimiter::Take(const std::string& key) {
    if (!Enabled()) return 0;
    Shard& shard = _shards[std::hash<std::string>()(key) % _shards.size()];
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (now - shard.swept > std::chrono::seconds(30)) {
        // A bucket full again is the same as no bucket.
        for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
            double refill = std::chrono::duration<double>(now - it->second.at).count() * _rate;
            it = it->second.tokens + refill >= _burst ? shard.buckets.erase(it) : std::next(it);
        }
        shard.swept = now;
    }
    auto [it, fresh] = shard.buckets.try_emplace(key, Bucket{_burst, now});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = std::min(_burst, b.tokens + std::chrono::duration<double>(now - b.at).count() * _rate);
        b.at = now;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return 0;
    }
    return std::max(1, int(std::ceil((1 - b.tokens) / _rate)));
}

}  // namespace lbserver
