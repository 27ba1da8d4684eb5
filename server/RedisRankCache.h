#pragma once
// Ranks in Redis: per board a sorted set (score = the entry's score, member = the inverted round id
// then the player, so equal scores order by who got there first), a hash from player to member, and a
// "ready" key set once the board was built from the database. Writes keep the better entry, as the
// database does. Anything Redis cannot answer goes to the database instead (Ahead gives nothing), and
// a board that is not ready is rebuilt in the background: at start, after Redis was away (this copy
// may have missed writes), and whenever a board is asked for that nobody built yet.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/Metrics.h"
#include "server/RankCache.h"
#include "server/Storage.h"

struct redisContext;

namespace lbserver {

class RedisRankCache : public RankCache {
public:
    RedisRankCache(const std::string& url, Storage& storage, Metrics& metrics);
    ~RedisRankCache() override;
    void Start();
    void Stop();

    std::string Describe() const override { return _url; }
    bool Available() const override { return _up.load(); }
    std::optional<int64_t> Ahead(const std::string& board, const std::string& player) override;
    void Put(const std::string& board, const std::string& player, int64_t score, int64_t seq) override;
    void Remove(const std::string& board, const std::string& player) override;

    // Builds one board from the database now (the background thread's work; tests call it too).
    bool Rebuild(const std::string& board);
    static std::string Member(const std::string& player, int64_t seq);

private:
    class Context;
    std::unique_ptr<Context> Take();
    void Give(std::unique_ptr<Context> c);
    void Down(const std::string& why);
    void Watch();
    void AskRebuild(const std::string& board);
    bool InvalidateAll(Context& c);

    std::string _url, _host, _socket;
    int _port = 6379;
    Storage& _storage;
    Metrics& _metrics;
    std::atomic<bool> _up{false};
    std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<std::unique_ptr<Context>> _idle;
    std::deque<std::string> _rebuilds;
    std::set<std::string> _asked;
    bool _stopping = false;
    std::thread _watcher;
};

}  // namespace lbserver
