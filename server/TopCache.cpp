#include "server/TopCache.h"

namespace lbserver {

std::optional<std::string> TopCache::Get(const std::string& board, const std::string& page) {
    if (!Enabled()) return std::nullopt;
    std::lock_guard<std::mutex> lock(_mutex);
    auto b = _boards.find(board);
    if (b == _boards.end()) return std::nullopt;
    auto p = b->second.find(page);
    if (p == b->second.end() || p->second.until < std::chrono::steady_clock::now()) return std::nullopt;
    return p->second.body;
}

void TopCache::Put(const std::string& board, const std::string& page, std::string body) {
    if (!Enabled()) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_pages >= MaxPages) {
        // Deep pages asked once each would fill it: start again rather than keep a list of ages.
        _boards.clear();
        _pages = 0;
    }
    auto [it, fresh] = _boards[board].insert_or_assign(
        page, Kept{std::move(body), std::chrono::steady_clock::now() + _life});
    (void)it;
    if (fresh) ++_pages;
}

void TopCache::Forget(const std::string& board) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto b = _boards.find(board);
    if (b == _boards.end()) return;
    _pages -= b->second.size();
    _boards.erase(b);
}

}  // namespace lbserver
