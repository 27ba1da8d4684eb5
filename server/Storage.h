#pragma once
// The durable record behind one interface: players, rounds (with their logs), the queue of rounds
// waiting for verification, and board entries (each player's best on each board). SQLite and
// PostgreSQL implement it with the same tables. Every call is its own transaction; none spans players.
// Calls may come from any thread at once. A backend that cannot be reached throws Unavailable, which
// the API answers with 503 at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lbserver {

class Storage {
public:
    class Unavailable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Player {
        std::string id;
        std::string name;
        int64_t created = 0;  // unix milliseconds
    };

    struct Round {
        int64_t id = 0;
        std::string ticket;
        std::string player;
        std::string board;  // the ticket's: "all" or "daily:YYYY-MM-DD"
        uint32_t seed = 0;
        int64_t issued = 0;     // the ticket's issue time, unix milliseconds
        int64_t submitted = 0;  // when it arrived, unix milliseconds
        int32_t claimedScore = 0, claimedCombo = 0, claimedBombs = 0;
        std::string log;     // the binary round log (empty unless asked for)
        std::string status;  // "pending", "accepted" or "rejected"
        std::string reason;  // why it was rejected
        std::string flags;   // plausibility findings, comma separated; reviewed, not rejected
        int32_t score = 0, bestCombo = 0, bombs = 0, steps = 0;  // replayed
    };

    struct Outcome {
        std::string status;  // "accepted" or "rejected"
        std::string reason;
        std::string flags;
        int32_t score = 0, bestCombo = 0, bombs = 0, steps = 0;
        std::vector<std::string> boards;  // where an accepted round counts
        std::string player;               // whose round it is, when the caller knows
    };

    // A row of a board. Boards order by score, higher first, then by `seq` (the id of the round that set
    // it), lower first: ties go to who got there first.
    struct Entry {
        std::string player;
        std::string name;
        int64_t score = 0;
        int64_t seq = 0;
        int64_t rank = 0;  // 1-based, filled where the call says so
    };

    // Ranks are counted from a histogram of each board's scores (entry_buckets: how many entries
    // fall in each run of this many points) plus the few entries of the player's own bucket, so a
    // rank costs the same at the top of a board of a million as at its end.
    static constexpr int64_t BucketPoints = 16;

    virtual ~Storage() = default;

    virtual std::string Describe() const = 0;
    virtual void Ping() = 0;
    // The secret shared by every copy on this database: the stored one, or `candidate` stored now.
    virtual std::string SharedSecret(const std::string& candidate) = 0;

    virtual void CreatePlayer(const Player& player, const std::string& tokenHash) = 0;
    virtual std::optional<Player> PlayerByToken(const std::string& tokenHash) = 0;
    virtual bool RenamePlayer(const std::string& player, const std::string& name) = 0;
    // Removes the player, their rounds (logs included), queue rows and entries; the boards they were on.
    virtual std::vector<std::string> DeletePlayer(const std::string& player) = 0;

    // Stores a round as pending together with its queue row (held by this copy until `leaseUntil`), or
    // gives back the round already stored for its ticket. The answer is committed when this returns.
    virtual Round InsertPending(const Round& round, int64_t leaseUntil, bool& inserted) = 0;
    virtual std::optional<Round> RoundById(int64_t id, bool withLog) = 0;
    virtual std::optional<Round> RoundByTicket(const std::string& ticket) = 0;
    // Every lease let go: for a store only this process uses, at its start (nobody else holds one).
    virtual void ReleaseLeases() = 0;
    // Queued rounds whose lease ran out, now leased to the caller until `leaseUntil`.
    virtual std::vector<int64_t> ClaimPending(int64_t now, int64_t leaseUntil, int limit) = 0;
    // Records a verification's outcome and, when accepted, the player's entry on each board (kept only
    // when better). False when the round was not pending any more (another worker finished it).
    virtual bool Finish(int64_t round, const Outcome& outcome) = 0;

    // Entries after the cursor (score, seq), or from the top when `after` is empty.
    virtual std::vector<Entry> Top(const std::string& board, int limit, std::optional<Entry> after) = 0;
    // The player's entry, rank not filled (counting is the costly part; see Ranks).
    virtual std::optional<Entry> EntryOf(const std::string& board, const std::string& player) = 0;
    // How many entries rank ahead of (score, seq).
    virtual int64_t CountAhead(const std::string& board, int64_t score, int64_t seq) = 0;
    // Up to `count` entries just ahead of (score, seq), nearest last.
    virtual std::vector<Entry> Ahead(const std::string& board, int64_t score, int64_t seq, int count) = 0;
    // Every entry of a board with seq > afterSeq, in any order (to rebuild a rank cache).
    virtual void ForEachEntry(const std::string& board, int64_t afterSeq,
                              const std::function<void(const Entry&)>& each) = 0;
    virtual int64_t CountEntries(const std::string& board) = 0;
    virtual int64_t PendingCount() = 0;
};

}  // namespace lbserver
