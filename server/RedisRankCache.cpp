#include "server/RedisRankCache.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "server/Crypto.h"
#include "server/JsonLog.h"

namespace lbserver {

namespace {

constexpr const char* kPut = R"lua(
local old = redis.call('HGET', KEYS[2], ARGV[1])
local score = tonumber(ARGV[3])
if old then
  local s = redis.call('ZSCORE', KEYS[1], old)
  if s and tonumber(s) >= score then return 0 end
  redis.call('ZREM', KEYS[1], old)
end
redis.call('ZADD', KEYS[1], score, ARGV[2])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[2])
return 1
)lua";

constexpr const char* kRank = R"lua(
if redis.call('EXISTS', KEYS[3]) == 0 then return -2 end
local m = redis.call('HGET', KEYS[2], ARGV[1])
if not m then return -1 end
local r = redis.call('ZREVRANK', KEYS[1], m)
if not r then return -1 end
return r
)lua";

constexpr const char* kRemove = R"lua(
local m = redis.call('HGET', KEYS[2], ARGV[1])
if m then redis.call('ZREM', KEYS[1], m) redis.call('HDEL', KEYS[2], ARGV[1]) end
return 0
)lua";

// A board's keys share the hash tag {board}: in a Redis Cluster they sit in one slot, so one script
// may touch them all, and boards spread over the nodes.
std::string Key(const char* kind, const std::string& board) {
    return std::string("lb:") + kind + ":{" + board + "}";
}
std::string ZKey(const std::string& board) { return Key("z", board); }
std::string MKey(const std::string& board) { return Key("m", board); }
std::string ReadyKey(const std::string& board) { return Key("ready", board); }

}  // namespace

// One connection to Redis, with a command that throws on any failure.
class RedisRankCache::Context {
public:
    Context(const std::string& host, int port, const std::string& socket) {
        timeval connectTimeout{0, 300000};
        _c = socket.empty() ? redisConnectWithTimeout(host.c_str(), port, connectTimeout)
                            : redisConnectUnixWithTimeout(socket.c_str(), connectTimeout);
        if (!_c || _c->err) {
            std::string why = _c ? _c->errstr : "out of memory";
            if (_c) redisFree(_c);
            throw std::runtime_error("redis: " + why);
        }
        timeval commandTimeout{0, 500000};
        redisSetTimeout(_c, commandTimeout);
    }
    ~Context() { redisFree(_c); }

    // The reply (owned by the caller, freed with freeReplyObject) or a throw.
    redisReply* Command(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        auto* reply =
            static_cast<redisReply*>(redisCommandArgv(_c, int(argv.size()), argv.data(), lengths.data()));
        if (!reply) throw std::runtime_error(std::string("redis: ") + (_c->err ? _c->errstr : "no reply"));
        if (reply->type == REDIS_REPLY_ERROR) {
            std::string why(reply->str, reply->len);
            freeReplyObject(reply);
            throw std::runtime_error("redis: " + why);
        }
        return reply;
    }
    int64_t Integer(const std::vector<std::string>& args) {
        redisReply* r = Command(args);
        int64_t v = r->type == REDIS_REPLY_INTEGER ? r->integer : 0;
        freeReplyObject(r);
        return v;
    }
    // Many commands in one round trip.
    void Pipeline(const std::vector<std::vector<std::string>>& commands) {
        for (const auto& args : commands) {
            std::vector<const char*> argv;
            std::vector<size_t> lengths;
            for (const auto& a : args) {
                argv.push_back(a.data());
                lengths.push_back(a.size());
            }
            redisAppendCommandArgv(_c, int(argv.size()), argv.data(), lengths.data());
        }
        for (std::size_t i = 0; i < commands.size(); ++i) {
            void* raw = nullptr;
            if (redisGetReply(_c, &raw) != REDIS_OK || !raw)
                throw std::runtime_error(std::string("redis: ") + (_c->err ? _c->errstr : "no reply"));
            auto* reply = static_cast<redisReply*>(raw);
            bool error = reply->type == REDIS_REPLY_ERROR;
            std::string why = error ? std::string(reply->str, reply->len) : "";
            freeReplyObject(reply);
            if (error) throw std::runtime_error("redis: " + why);
        }
    }

private:
    redisContext* _c = nullptr;
};

RedisRankCache::RedisRankCache(const std::string& url, Storage& storage, Metrics& metrics)
    : _url(url), _storage(storage), _metrics(metrics) {
    // redis://HOST:PORT or redis:///PATH (a Unix socket).
    std::string rest = url.substr(8);
    if (!rest.empty() && rest.front() == '/') {
        _socket = rest;
    } else {
        auto slash = rest.find('/');
        if (slash != std::string::npos) rest = rest.substr(0, slash);
        auto colon = rest.rfind(':');
        _host = rest.substr(0, colon);
        if (colon != std::string::npos) _port = std::stoi(rest.substr(colon + 1));
        if (_host.empty()) _host = "127.0.0.1";
    }
    _metrics.Help("loopburst_rank_cache_errors_total", "counter", "Rank cache calls that failed");
    _metrics.Help("loopburst_rank_cache_rebuilds_total", "counter", "Boards rebuilt in the rank cache");
}

RedisRankCache::~RedisRankCache() { Stop(); }

void RedisRankCache::Start() {
    _watcher = std::thread([this] { Watch(); });
}

void RedisRankCache::Stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_watcher.joinable()) _watcher.join();
}

std::string RedisRankCache::Member(const std::string& player, int64_t seq) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%012llx:", (unsigned long long)(0xFFFFFFFFFFFFull - uint64_t(seq)));
    return prefix + player;
}

std::unique_ptr<RedisRankCache::Context> RedisRankCache::Take() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_idle.empty()) {
            auto c = std::move(_idle.back());
            _idle.pop_back();
            return c;
        }
    }
    return std::make_unique<Context>(_host, _port, _socket);
}

void RedisRankCache::Give(std::unique_ptr<Context> c) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_idle.size() < 64) _idle.push_back(std::move(c));
}

void RedisRankCache::Down(const std::string& why) {
    _metrics.Add("loopburst_rank_cache_errors_total", "");
    if (_up.exchange(false)) JsonLog::Warn("rank cache down", {{"reason", why}});
    std::lock_guard<std::mutex> lock(_mutex);
    _idle.clear();
}

std::optional<int64_t> RedisRankCache::Ahead(const std::string& board, const std::string& player) {
    if (!_up) return std::nullopt;
    try {
        auto c = Take();
        int64_t r = c->Integer({"EVAL", kRank, "3", ZKey(board), MKey(board), ReadyKey(board), player});
        Give(std::move(c));
        if (r == -2) AskRebuild(board);
        if (r < 0) return std::nullopt;
        return r;
    } catch (const std::exception& e) {
        Down(e.what());
        return std::nullopt;
    }
}

void RedisRankCache::Put(const std::string& board, const std::string& player, int64_t score, int64_t seq) {
    if (!_up) return;  // the rebuild after Redis is back reads it from the database
    try {
        auto c = Take();
        c->Integer({"EVAL", kPut, "2", ZKey(board), MKey(board), player, Member(player, seq),
                    std::to_string(score)});
        Give(std::move(c));
    } catch (const std::exception& e) {
        Down(e.what());
    }
}

void RedisRankCache::Remove(const std::string& board, const std::string& player) {
    if (!_up) return;
    try {
        auto c = Take();
        c->Integer({"EVAL", kRemove, "2", ZKey(board), MKey(board), player});
        Give(std::move(c));
    } catch (const std::exception& e) {
        Down(e.what());
    }
}

void RedisRankCache::AskRebuild(const std::string& board) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_asked.insert(board).second) return;
        _rebuilds.push_back(board);
    }
    _wake.notify_all();
}

bool RedisRankCache::InvalidateAll(Context& c) {
    // Every board this copy might have missed writes to is built again on its next use.
    std::string cursor = "0";
    do {
        redisReply* r = c.Command({"SCAN", cursor, "MATCH", "lb:ready:*", "COUNT", "1000"});
        if (r->type != REDIS_REPLY_ARRAY || r->elements != 2) {
            freeReplyObject(r);
            return false;
        }
        cursor.assign(r->element[0]->str, r->element[0]->len);
        std::vector<std::vector<std::string>> dels;
        for (std::size_t i = 0; i < r->element[1]->elements; ++i)
            dels.push_back(
                {"DEL", std::string(r->element[1]->element[i]->str, r->element[1]->element[i]->len)});
        freeReplyObject(r);
        if (!dels.empty()) c.Pipeline(dels);
    } while (cursor != "0");
    return true;
}

bool RedisRankCache::Rebuild(const std::string& board) {
    std::string token = Crypto::Hex(Crypto::RandomBytes(8));
    try {
        auto c = Take();
        redisReply* lock = c->Command({"SET", Key("building", board), token, "NX", "EX", "120"});
        bool mine = lock->type == REDIS_REPLY_STATUS;
        freeReplyObject(lock);
        if (!mine) {
            Give(std::move(c));
            return false;  // another copy is on it
        }
        auto started = std::chrono::steady_clock::now();
        const std::string tz = Key("tz", board), tm = Key("tm", board);
        c->Pipeline({{"DEL", tz}, {"DEL", tm}});
        std::vector<std::vector<std::string>> batch;
        int64_t count = 0;
        auto flush = [&] {
            if (!batch.empty()) c->Pipeline(batch);
            batch.clear();
        };
        _storage.ForEachEntry(board, 0, [&](const Storage::Entry& e) {
            std::string member = Member(e.player, e.seq);
            batch.push_back({"ZADD", tz, std::to_string(e.score), member});
            batch.push_back({"HSET", tm, e.player, member});
            ++count;
            if (batch.size() >= 2000) flush();
        });
        flush();
        if (count > 0)
            c->Pipeline({{"RENAME", tz, ZKey(board)}, {"RENAME", tm, MKey(board)}});
        else
            c->Pipeline({{"DEL", ZKey(board)}, {"DEL", MKey(board)}});
        // Writes that landed on the old keys while the new ones were filled: the database has them.
        _storage.ForEachEntry(board, 0, [&](const Storage::Entry& e) {
            batch.push_back({"EVAL", kPut, "2", ZKey(board), MKey(board), e.player, Member(e.player, e.seq),
                             std::to_string(e.score)});
            if (batch.size() >= 1000) flush();
        });
        flush();
        c->Pipeline({{"SET", ReadyKey(board), "1"}, {"DEL", Key("building", board)}});
        Give(std::move(c));
        _metrics.Add("loopburst_rank_cache_rebuilds_total", "");
        JsonLog::Info(
            "rank cache rebuilt",
            {{"board", board},
             {"entries", count},
             {"ms", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                        .count()}});
        return true;
    } catch (const Storage::Unavailable& e) {
        JsonLog::Warn("rank cache rebuild postponed", {{"board", board}, {"reason", e.what()}});
        return false;
    } catch (const std::exception& e) {
        Down(e.what());
        return false;
    }
}

void RedisRankCache::Watch() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        if (!_up) {
            lock.unlock();
            try {
                auto c = Take();
                c->Integer({"PING"});
                InvalidateAll(*c);
                Give(std::move(c));
                _up = true;
                JsonLog::Info("rank cache up", {{"cache", _url}});
            } catch (const std::exception& e) {
                // Still away; try again in a moment.
            }
            lock.lock();
            _asked.clear();
            _rebuilds.clear();
        }
        if (!_rebuilds.empty() && _up) {
            std::string board = _rebuilds.front();
            _rebuilds.pop_front();
            lock.unlock();
            bool built = Rebuild(board);
            lock.lock();
            if (!built) {
                // Asked again on its next use (after the other builder's lock ran out, or Redis is back).
            }
            _asked.erase(board);
            continue;
        }
        _wake.wait_for(lock, std::chrono::milliseconds(_up ? 1000 : 250));
        if (_up && !_stopping) {
            // A cheap check that Redis is still there, so a quiet server notices it went away.
            lock.unlock();
            try {
                auto c = Take();
                c->Integer({"PING"});
                Give(std::move(c));
            } catch (const std::exception& e) {
                Down(e.what());
            }
            lock.lock();
        }
    }
}

}  // namespace lbserver
