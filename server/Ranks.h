#pragma once
// Ranks and neighbours of board entries: from the rank cache when it knows, from the database when it
// does not, so a missing or stale cache never changes an answer, only its cost.
#include <optional>
#include <string>
#include <vector>

#include "server/RankCache.h"
#include "server/Storage.h"
#include "server/TopCache.h"

namespace lbserver {

class Ranks {
public:
    Ranks(Storage& storage, RankCache* cache, TopCache* pages = nullptr)
        : _storage(storage), _cache(cache), _pages(pages) {}

    std::optional<Storage::Entry> EntryOf(const std::string& board, const std::string& player);
    // The player's entry with `span` entries either side; `me` is set when the player is on the board.
    std::vector<Storage::Entry> Around(const std::string& board, const std::string& player, int span,
                                       std::optional<Storage::Entry>& me);
    // Where a round stands on a board: its player's entry's rank when that round set it, else the place
    // its score would take.
    int64_t RankOfRound(const std::string& board, const std::string& player, int64_t score, int64_t round);
    void Recorded(const std::string& board, const std::string& player, int64_t score, int64_t seq);
    void Removed(const std::string& player, const std::vector<std::string>& boards);

private:
    Storage& _storage;
    RankCache* _cache;
    TopCache* _pages;
};

}  // namespace lbserver
