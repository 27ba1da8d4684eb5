#pragma once
// A cache of ranks (Redis' sorted sets, one per board), answering "how many are ahead of this player"
// in O(log n). It is derived data: the database is the record, the cache is rebuilt from it, and an
// answer of "don't know" (the cache is down or still building that board) sends the caller to the
// database.
#include <cstdint>
#include <optional>
#include <string>

namespace lbserver {

class RankCache {
public:
    virtual ~RankCache() = default;
    virtual std::string Describe() const = 0;
    virtual bool Available() const = 0;
    // Entries ahead of the player's own, or nothing when the cache cannot tell.
    virtual std::optional<int64_t> Ahead(const std::string& board, const std::string& player) = 0;
    // A player's entry changed (kept only when better, as in the database).
    virtual void Put(const std::string& board, const std::string& player, int64_t score, int64_t seq) = 0;
    virtual void Remove(const std::string& board, const std::string& player) = 0;
};

}  // namespace lbserver
