#include "server/PostgresStorage.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <map>

namespace lbserver {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL DEFAULT '', created BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS rounds(
  id BIGSERIAL PRIMARY KEY, ticket TEXT NOT NULL UNIQUE, player TEXT NOT NULL, board TEXT NOT NULL,
  seed BIGINT NOT NULL, issued BIGINT NOT NULL, submitted BIGINT NOT NULL,
  claimed_score INTEGER NOT NULL, claimed_combo INTEGER NOT NULL, claimed_bombs INTEGER NOT NULL,
  log BYTEA NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', flags TEXT NOT NULL DEFAULT '',
  score INTEGER NOT NULL DEFAULT 0, best_combo INTEGER NOT NULL DEFAULT 0, bombs INTEGER NOT NULL DEFAULT 0,
  steps INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS rounds_player ON rounds(player);
CREATE TABLE IF NOT EXISTS verify_queue(round BIGINT PRIMARY KEY, lease_until BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS verify_queue_lease ON verify_queue(lease_until);
CREATE TABLE IF NOT EXISTS entries(
  board TEXT NOT NULL, player TEXT NOT NULL, score BIGINT NOT NULL, seq BIGINT NOT NULL,
  PRIMARY KEY(board, player));
CREATE INDEX IF NOT EXISTS entries_rank ON entries(board, score DESC, seq ASC);
CREATE TABLE IF NOT EXISTS entry_buckets(
  board TEXT NOT NULL, bucket BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY(board, bucket));
)sql";

constexpr const char* kBucketAdd =
    "INSERT INTO entry_buckets(board, bucket, n) VALUES($1, $2, $3) "
    "ON CONFLICT (board, bucket) DO UPDATE SET n = entry_buckets.n + EXCLUDED.n";

#define LB_ROUND_COLUMNS                                                                                \
    "id, ticket, player, board, seed, issued, submitted, claimed_score, claimed_combo, claimed_bombs, " \
    "status, "                                                                                          \
    "reason, flags, score, best_combo, bombs, steps"

// libpq's URLs are postgresql://; a short connect timeout makes an outage a quick 503.
std::string Conninfo(const std::string& url) {
    std::string info = url.rfind("postgres://", 0) == 0 ? "postgresql://" + url.substr(11) : url;
    if (info.find("connect_timeout=") == std::string::npos)
        info += (info.find('?') == std::string::npos ? "?" : "&") + std::string("connect_timeout=2");
    return info;
}

}  // namespace

// One connection, its prepared statements, and the parameters of the call in progress.
class PostgresStorage::Connection {
public:
    explicit Connection(const std::string& conninfo) : _conninfo(conninfo) {}
    ~Connection() {
        if (_pg) PQfinish(_pg);
    }

    struct Blob {
        const std::string& bytes;
    };

    class Result {
    public:
        explicit Result(PGresult* r) : _r(r) {}
        Result(Result&& o) noexcept : _r(o._r) { o._r = nullptr; }
        ~Result() {
            if (_r) PQclear(_r);
        }
        int Rows() const { return PQntuples(_r); }
        std::string Text(int row, int col) const {
            return std::string(PQgetvalue(_r, row, col), std::size_t(PQgetlength(_r, row, col)));
        }
        int64_t Int(int row, int col) const { return std::strtoll(PQgetvalue(_r, row, col), nullptr, 10); }
        std::string Bytes(int row, int col) const {
            std::size_t length = 0;
            unsigned char* raw =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(_r, row, col)), &length);
            std::string out(reinterpret_cast<char*>(raw), length);
            PQfreemem(raw);
            return out;
        }
        int Affected() const { return std::atoi(PQcmdTuples(_r)); }
        PGresult* Raw() const { return _r; }

    private:
        PGresult* _r;
    };

    void Open() {
        if (_pg && PQstatus(_pg) == CONNECTION_OK) return;
        if (_pg) PQfinish(_pg);
        _prepared.clear();
        _pg = PQconnectdb(_conninfo.c_str());
        if (PQstatus(_pg) != CONNECTION_OK) {
            std::string why = PQerrorMessage(_pg);
            PQfinish(_pg);
            _pg = nullptr;
            throw Unavailable("postgresql: " + Trim(why));
        }
        Plain("SET client_min_messages = warning");
    }

    void Plain(const char* sql) {
        Open();
        Result r(PQexec(_pg, sql));
        Check(r);
    }

    template <typename... Args>
    Result Exec(const char* sql, const Args&... args) {
        Open();
        auto [it, fresh] = _prepared.try_emplace(sql, "s" + std::to_string(++_named));
        if (fresh) {
            Result p(PQprepare(_pg, it->second.c_str(), sql, 0, nullptr));
            try {
                Check(p);
            } catch (...) {
                // By key: a lost connection has cleared the map (and `it` with it) already.
                _prepared.erase(sql);
                throw;
            }
        }
        std::vector<Param> params;
        params.reserve(sizeof...(args));
        (params.push_back(ToParam(args)), ...);
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const auto& p : params) {
            values.push_back(p.data ? p.data : p.text.c_str());
            lengths.push_back(p.length);
            formats.push_back(p.format);
        }
        Result r(PQexecPrepared(_pg, it->second.c_str(), int(values.size()), values.data(), lengths.data(),
                                formats.data(), 0));
        Check(r);
        return r;
    }

    // A failed statement inside a transaction: roll back so the connection can be used again.
    void Abandon() {
        if (_pg && PQstatus(_pg) == CONNECTION_OK && PQtransactionStatus(_pg) != PQTRANS_IDLE) {
            PGresult* r = PQexec(_pg, "ROLLBACK");
            PQclear(r);
        }
    }

private:
    static std::string Trim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }
    struct Param {
        std::string text;
        const char* data = nullptr;
        int length = 0;
        int format = 0;
    };
    static Param ToParam(int64_t v) { return {std::to_string(v)}; }
    static Param ToParam(int v) { return {std::to_string(v)}; }
    static Param ToParam(const std::string& v) { return {v}; }
    static Param ToParam(const Blob& b) { return {std::string(), b.bytes.data(), int(b.bytes.size()), 1}; }

    void Check(const Result& r) {
        PGresult* raw = r.Raw();
        ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        std::string why = raw ? PQresultErrorMessage(raw) : PQerrorMessage(_pg);
        if (!_pg || PQstatus(_pg) != CONNECTION_OK) {
            if (_pg) PQfinish(_pg);
            _pg = nullptr;
            _prepared.clear();
        }
        throw Unavailable("postgresql: " + Trim(why));
    }

    std::string _conninfo;
    PGconn* _pg = nullptr;
    std::map<const char*, std::string> _prepared;
    uint64_t _named = 0;  // names are never reused on one connection, even after a failed prepare
};

class PostgresStorage::Lease {
public:
    explicit Lease(PostgresStorage& owner, bool transaction = false) : _owner(owner) {
        std::unique_lock<std::mutex> lock(owner._mutex);
        owner._free.wait(lock, [&] { return !owner._idle.empty(); });
        _c = owner._idle.back();
        owner._idle.pop_back();
        lock.unlock();
        if (transaction) {
            try {
                _c->Plain("BEGIN");
            } catch (...) {
                GiveBack();
                throw;
            }
            _open = true;
        }
    }
    ~Lease() {
        if (_open) _c->Abandon();
        GiveBack();
    }
    void Commit() {
        _c->Plain("COMMIT");
        _open = false;
    }
    Connection* operator->() { return _c; }

private:
    void GiveBack() {
        std::lock_guard<std::mutex> lock(_owner._mutex);
        _owner._idle.push_back(_c);
        _owner._free.notify_one();
    }
    PostgresStorage& _owner;
    Connection* _c;
    bool _open = false;
};

namespace {

Storage::Round ReadRound(const PostgresStorage::Connection::Result& r, int row) {
    Storage::Round x;
    x.id = r.Int(row, 0);
    x.ticket = r.Text(row, 1);
    x.player = r.Text(row, 2);
    x.board = r.Text(row, 3);
    x.seed = uint32_t(r.Int(row, 4));
    x.issued = r.Int(row, 5);
    x.submitted = r.Int(row, 6);
    x.claimedScore = int32_t(r.Int(row, 7));
    x.claimedCombo = int32_t(r.Int(row, 8));
    x.claimedBombs = int32_t(r.Int(row, 9));
    x.status = r.Text(row, 10);
    x.reason = r.Text(row, 11);
    x.flags = r.Text(row, 12);
    x.score = int32_t(r.Int(row, 13));
    x.bestCombo = int32_t(r.Int(row, 14));
    x.bombs = int32_t(r.Int(row, 15));
    x.steps = int32_t(r.Int(row, 16));
    return x;
}

void ReadEntries(const PostgresStorage::Connection::Result& r, std::vector<Storage::Entry>& out) {
    for (int i = 0; i < r.Rows(); ++i) {
        Storage::Entry e;
        e.player = r.Text(i, 0);
        e.name = r.Text(i, 1);
        e.score = r.Int(i, 2);
        e.seq = r.Int(i, 3);
        out.push_back(std::move(e));
    }
}

#define LB_ENTRY_SELECT \
    "SELECT e.player, p.name, e.score, e.seq FROM entries e JOIN players p ON p.id = e.player "

}  // namespace

PostgresStorage::PostgresStorage(const std::string& url, int connections) : _conninfo(Conninfo(url)) {
    for (int i = 0; i < std::max(connections, 1); ++i) {
        _all.push_back(std::make_unique<Connection>(_conninfo));
        _idle.push_back(_all.back().get());
    }
    // Copies starting together take turns at the schema.
    Lease c(*this);
    c->Exec("SELECT pg_advisory_lock(7243001)");
    try {
        c->Plain(kSchema);
    } catch (...) {
        c->Exec("SELECT pg_advisory_unlock(7243001)");
        throw;
    }
    c->Exec("SELECT pg_advisory_unlock(7243001)");
}

PostgresStorage::~PostgresStorage() = default;

void PostgresStorage::Ping() {
    Lease c(*this);
    c->Exec("SELECT 1");
}

std::string PostgresStorage::SharedSecret(const std::string& candidate) {
    Lease c(*this);
    c->Exec("INSERT INTO meta(key, value) VALUES('secret', $1) ON CONFLICT (key) DO NOTHING", candidate);
    auto r = c->Exec("SELECT value FROM meta WHERE key = 'secret'");
    return r.Rows() ? r.Text(0, 0) : candidate;
}

void PostgresStorage::CreatePlayer(const Player& p, const std::string& tokenHash) {
    Lease c(*this);
    c->Exec("INSERT INTO players(id, token_hash, name, created) VALUES($1, $2, $3, $4)", p.id, tokenHash,
            p.name, p.created);
}

std::optional<Storage::Player> PostgresStorage::PlayerByToken(const std::string& tokenHash) {
    Lease c(*this);
    auto r = c->Exec("SELECT id, name, created FROM players WHERE token_hash = $1", tokenHash);
    if (!r.Rows()) return std::nullopt;
    return Player{r.Text(0, 0), r.Text(0, 1), r.Int(0, 2)};
}

bool PostgresStorage::RenamePlayer(const std::string& player, const std::string& name) {
    Lease c(*this);
    return c->Exec("UPDATE players SET name = $1 WHERE id = $2", name, player).Affected() > 0;
}

std::vector<std::string> PostgresStorage::DeletePlayer(const std::string& player) {
    Lease c(*this, true);
    std::vector<std::string> boards;
    auto r = c->Exec("DELETE FROM entries WHERE player = $1 RETURNING board, score", player);
    for (int i = 0; i < r.Rows(); ++i) {
        boards.push_back(r.Text(i, 0));
        c->Exec(kBucketAdd, boards.back(), r.Int(i, 1) / BucketPoints, int64_t(-1));
    }
    c->Exec("DELETE FROM verify_queue WHERE round IN (SELECT id FROM rounds WHERE player = $1)", player);
    c->Exec("DELETE FROM rounds WHERE player = $1", player);
    c->Exec("DELETE FROM players WHERE id = $1", player);
    c.Commit();
    return boards;
}

Storage::Round PostgresStorage::InsertPending(const Round& x, int64_t leaseUntil, bool& inserted) {
    Lease c(*this);
    // One statement, so one round trip and one implicit transaction: the round and its queue row.
    auto r = c->Exec(
        "WITH ins AS (INSERT INTO rounds(ticket, player, board, seed, issued, submitted, claimed_score, "
        "claimed_combo, claimed_bombs, log, status) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, "
        "'pending') "
        "ON CONFLICT (ticket) DO NOTHING RETURNING id), "
        "queued AS (INSERT INTO verify_queue(round, lease_until) SELECT id, $11 FROM ins) "
        "SELECT id FROM ins",
        x.ticket, x.player, x.board, int64_t(x.seed), x.issued, x.submitted, x.claimedScore, x.claimedCombo,
        x.claimedBombs, Connection::Blob{x.log}, leaseUntil);
    inserted = r.Rows() > 0;
    if (inserted) {
        Round out = x;
        out.id = r.Int(0, 0);
        out.status = "pending";
        out.log.clear();
        return out;
    }
    auto stored = c->Exec("SELECT " LB_ROUND_COLUMNS " FROM rounds WHERE ticket = $1", x.ticket);
    if (!stored.Rows()) throw Unavailable("postgresql: the round of this ticket is not there");
    return ReadRound(stored, 0);
}

std::optional<Storage::Round> PostgresStorage::RoundById(int64_t id, bool withLog) {
    Lease c(*this);
    auto r = withLog ? c->Exec("SELECT " LB_ROUND_COLUMNS ", log FROM rounds WHERE id = $1", id)
                     : c->Exec("SELECT " LB_ROUND_COLUMNS " FROM rounds WHERE id = $1", id);
    if (!r.Rows()) return std::nullopt;
    Round x = ReadRound(r, 0);
    if (withLog) x.log = r.Bytes(0, 17);
    return x;
}

std::optional<Storage::Round> PostgresStorage::RoundByTicket(const std::string& ticket) {
    Lease c(*this);
    auto r = c->Exec("SELECT " LB_ROUND_COLUMNS " FROM rounds WHERE ticket = $1", ticket);
    if (!r.Rows()) return std::nullopt;
    return ReadRound(r, 0);
}

void PostgresStorage::ReleaseLeases() {
    Lease c(*this);
    c->Exec("UPDATE verify_queue SET lease_until = 0");
}

std::vector<int64_t> PostgresStorage::ClaimPending(int64_t now, int64_t leaseUntil, int limit) {
    Lease c(*this);
    auto r = c->Exec(
        "UPDATE verify_queue SET lease_until = $2 WHERE round IN (SELECT round FROM verify_queue "
        "WHERE lease_until < $1 ORDER BY round LIMIT $3 FOR UPDATE SKIP LOCKED) RETURNING round",
        now, leaseUntil, limit);
    std::vector<int64_t> ids;
    for (int i = 0; i < r.Rows(); ++i) ids.push_back(r.Int(i, 0));
    return ids;
}

bool PostgresStorage::Finish(int64_t round, const Outcome& o) {
    Lease c(*this, true);
    auto r = c->Exec(
        "UPDATE rounds SET status = $1, reason = $2, flags = $3, score = $4, best_combo = $5, bombs = $6, "
        "steps = $7 WHERE id = $8 AND status = 'pending' RETURNING player",
        o.status, o.reason, o.flags, o.score, o.bestCombo, o.bombs, o.steps, round);
    bool changed = r.Rows() > 0;
    c->Exec("DELETE FROM verify_queue WHERE round = $1", round);
    if (changed && o.status == "accepted") {
        std::string player = r.Text(0, 0);
        for (const auto& board : o.boards) {
            // One writer at a time per (board, player), across every copy: the old score read here
            // stays the old one until this commits, so the histogram moves by exactly one entry.
            c->Exec("SELECT pg_advisory_xact_lock(hashtext($1 || ' ' || $2))", board, player);
            auto e = c->Exec("SELECT score FROM entries WHERE board = $1 AND player = $2", board, player);
            std::optional<int64_t> old;
            if (e.Rows()) old = e.Int(0, 0);
            if (old && *old >= o.score) continue;  // the best stays, and a tie stays with the first
            c->Exec(
                "INSERT INTO entries(board, player, score, seq) VALUES($1, $2, $3, $4) "
                "ON CONFLICT (board, player) DO UPDATE SET score = EXCLUDED.score, seq = EXCLUDED.seq",
                board, player, int64_t(o.score), round);
            if (old) c->Exec(kBucketAdd, board, *old / BucketPoints, int64_t(-1));
            c->Exec(kBucketAdd, board, int64_t(o.score) / BucketPoints, int64_t(1));
        }
    }
    c.Commit();
    return changed;
}

std::vector<Storage::Entry> PostgresStorage::Top(const std::string& board, int limit,
                                                 std::optional<Entry> after) {
    Lease c(*this);
    std::vector<Entry> out;
    if (!after) {
        ReadEntries(c->Exec(LB_ENTRY_SELECT "WHERE e.board = $1 ORDER BY e.score DESC, e.seq ASC LIMIT $2",
                            board, limit),
                    out);
        return out;
    }
    ReadEntries(
        c->Exec(LB_ENTRY_SELECT "WHERE e.board = $1 AND e.score = $2 AND e.seq > $3 ORDER BY e.seq LIMIT $4",
                board, after->score, after->seq, limit),
        out);
    if (int(out.size()) < limit)
        ReadEntries(c->Exec(LB_ENTRY_SELECT
                            "WHERE e.board = $1 AND e.score < $2 ORDER BY e.score DESC, e.seq ASC LIMIT $3",
                            board, after->score, limit - int(out.size())),
                    out);
    return out;
}

std::optional<Storage::Entry> PostgresStorage::EntryOf(const std::string& board, const std::string& player) {
    Lease c(*this);
    std::vector<Entry> out;
    ReadEntries(c->Exec(LB_ENTRY_SELECT "WHERE e.board = $1 AND e.player = $2", board, player), out);
    if (out.empty()) return std::nullopt;
    return out.front();
}

int64_t PostgresStorage::CountAhead(const std::string& board, int64_t score, int64_t seq) {
    Lease c(*this);
    int64_t bucket = score / BucketPoints;
    auto r = c->Exec(
        "SELECT (SELECT coalesce(sum(n), 0) FROM entry_buckets WHERE board = $1 AND bucket > $4) + "
        "(SELECT count(*) FROM entries WHERE board = $1 AND score > $2 AND score < $5) + "
        "(SELECT count(*) FROM entries WHERE board = $1 AND score = $2 AND seq < $3)",
        board, score, seq, bucket, (bucket + 1) * BucketPoints);
    return r.Int(0, 0);
}

std::vector<Storage::Entry> PostgresStorage::Ahead(const std::string& board, int64_t score, int64_t seq,
                                                   int count) {
    Lease c(*this);
    std::vector<Entry> out;
    ReadEntries(c->Exec(LB_ENTRY_SELECT
                        "WHERE e.board = $1 AND e.score = $2 AND e.seq < $3 ORDER BY e.seq DESC LIMIT $4",
                        board, score, seq, count),
                out);
    if (int(out.size()) < count)
        ReadEntries(
            c->Exec(LB_ENTRY_SELECT "WHERE e.board = $1 AND e.score > $2 ORDER BY e.score ASC, e.seq DESC "
                                    "LIMIT $3",
                    board, score, count - int(out.size())),
            out);
    return {out.rbegin(), out.rend()};
}

void PostgresStorage::ForEachEntry(const std::string& board, int64_t afterSeq,
                                   const std::function<void(const Entry&)>& each) {
    // In pages by player id, so a large board never sits in memory whole.
    std::string last;
    for (;;) {
        std::vector<Entry> page;
        {
            Lease c(*this);
            auto r = c->Exec(
                "SELECT player, '', score, seq FROM entries WHERE board = $1 AND seq > $2 AND player > $3 "
                "ORDER BY player LIMIT 10000",
                board, afterSeq, last);
            ReadEntries(r, page);
        }
        for (const auto& e : page) each(e);
        if (page.size() < 10000) return;
        last = page.back().player;
    }
}

int64_t PostgresStorage::CountEntries(const std::string& board) {
    Lease c(*this);
    return c->Exec("SELECT count(*) FROM entries WHERE board = $1", board).Int(0, 0);
}

int64_t PostgresStorage::PendingCount() {
    Lease c(*this);
    return c->Exec("SELECT count(*) FROM verify_queue").Int(0, 0);
}

}  // namespace lbserver
