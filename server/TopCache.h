#pragma once
// The answers of the boards' top pages, kept for a moment (--top-cache, 250 ms): the hottest read of
// all is then served from memory, and a board's pages are dropped as soon as this copy records a new
// entry on it. Another copy's new entries show here within that moment.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lbserver {

class TopCache {
public:
    explicit TopCache(std::chrono::milliseconds life) : _life(life) {}
    bool Enabled() const { return _life.count() > 0; }
    std::optional<std::string> Get(const std::string& board, const std::string& page);
    void Put(const std::string& board, const std::string& page, std::string body);
    void Forget(const std::string& board);

private:
    struct Kept {
        std::string body;
        std::chrono::steady_clock::time_point until;
    };
    static constexpr std::size_t MaxPages = 4096;
    std::chrono::milliseconds _life;
    std::mutex _mutex;
    std::map<std::string, std::map<std::string, Kept>> _boards;
    std::size_t _pages = 0;
};

}  // namespace lbserver
