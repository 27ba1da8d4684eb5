#include "server/Ranks.h"

namespace lbserver {

std::optional<Storage::Entry> Ranks::EntryOf(const std::string& board, const std::string& player) {
    auto e = _storage.EntryOf(board, player);
    if (!e) return e;
    std::optional<int64_t> ahead;
    if (_cache && _cache->Available()) ahead = _cache->Ahead(board, player);
    e->rank = (ahead ? *ahead : _storage.CountAhead(board, e->score, e->seq)) + 1;
    return e;
}

std::vector<Storage::Entry> Ranks::Around(const std::string& board, const std::string& player, int span,
                                          std::optional<Storage::Entry>& me) {
    me = EntryOf(board, player);
    if (!me) return {};
    std::vector<Storage::Entry> rows = _storage.Ahead(board, me->score, me->seq, span);
    int64_t rank = me->rank - int64_t(rows.size());
    for (auto& row : rows) row.rank = rank++;
    rows.push_back(*me);
    for (auto& row : _storage.Top(board, span, *me)) {
        row.rank = ++rank;
        rows.push_back(row);
    }
    return rows;
}

int64_t Ranks::RankOfRound(const std::string& board, const std::string& player, int64_t score,
                           int64_t round) {
    auto e = _storage.EntryOf(board, player);
    if (e && e->seq == round) {
        std::optional<int64_t> ahead;
        if (_cache && _cache->Available()) ahead = _cache->Ahead(board, player);
        if (ahead) return *ahead + 1;
    }
    return _storage.CountAhead(board, score, round) + 1;
}

void Ranks::Recorded(const std::string& board, const std::string& player, int64_t score, int64_t seq) {
    if (_pages) _pages->Forget(board);
    if (_cache) _cache->Put(board, player, score, seq);
}

void Ranks::Removed(const std::string& player, const std::vector<std::string>& boards) {
    for (const auto& board : boards) {
        if (_pages) _pages->Forget(board);
        if (_cache) _cache->Remove(board, player);
    }
}

}  // namespace lbserver
