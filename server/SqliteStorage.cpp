#include "server/SqliteStorage.h"

#include <sqlite3.h>

#include <chrono>
#include <map>

namespace lbserver {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rounds(
  id INTEGER PRIMARY KEY AUTOINCREMENT, ticket TEXT NOT NULL UNIQUE, player TEXT NOT NULL, board TEXT NOT NULL,
  seed INTEGER NOT NULL, issued INTEGER NOT NULL, submitted INTEGER NOT NULL,
  claimed_score INTEGER NOT NULL, claimed_combo INTEGER NOT NULL, claimed_bombs INTEGER NOT NULL,
  log BLOB NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', flags TEXT NOT NULL DEFAULT '',
  score INTEGER NOT NULL DEFAULT 0, best_combo INTEGER NOT NULL DEFAULT 0, bombs INTEGER NOT NULL DEFAULT 0,
  steps INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS rounds_player ON rounds(player);
CREATE TABLE IF NOT EXISTS verify_queue(round INTEGER PRIMARY KEY, lease_until INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS verify_queue_lease ON verify_queue(lease_until);
CREATE TABLE IF NOT EXISTS entries(
  board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY(board, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS entries_rank ON entries(board, score DESC, seq ASC);
CREATE TABLE IF NOT EXISTS entry_buckets(
  board TEXT NOT NULL, bucket INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY(board, bucket)) WITHOUT ROWID;
)sql";

constexpr const char* kBucketAdd =
    "INSERT INTO entry_buckets(board, bucket, n) VALUES(?, ?, ?) "
    "ON CONFLICT(board, bucket) DO UPDATE SET n = n + excluded.n";

constexpr const char* kRoundColumns =
    "id, ticket, player, board, seed, issued, submitted, claimed_score, claimed_combo, claimed_bombs, "
    "status, "
    "reason, flags, score, best_combo, bombs, steps";

}  // namespace

// One open database handle and its prepared statements.
class SqliteStorage::Connection {
public:
    explicit Connection(const std::string& file, bool fullSync) {
        if (sqlite3_open_v2(file.c_str(), &_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string why = _db ? sqlite3_errmsg(_db) : "out of memory";
            sqlite3_close(_db);
            _db = nullptr;
            throw Unavailable("cannot open " + file + ": " + why);
        }
        sqlite3_busy_timeout(_db, 10000);
        Exec("PRAGMA journal_mode=WAL");
        Exec(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        // Pages read through one shared mapping, not copied into every connection's own cache; the
        // write-ahead log is folded back by a thread of its own, so no commit waits for that.
        Exec("PRAGMA mmap_size=1073741824");
        Exec("PRAGMA wal_autocheckpoint=20000");
    }
    ~Connection() {
        for (auto& [sql, st] : _statements) sqlite3_finalize(st);
        sqlite3_close(_db);
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw Unavailable(std::string("sqlite: ") + why);
        }
    }

    // A statement reset and bound with `args` (int64_t, std::string bound as text, or a blob view).
    struct Blob {
        const std::string& bytes;
    };
    template <typename... Args>
    sqlite3_stmt* Query(const char* sql, const Args&... args) {
        sqlite3_stmt*& st = _statements[sql];
        if (!st && sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw Unavailable(std::string("sqlite: ") + sqlite3_errmsg(_db));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        int index = 0;
        (Bind(st, ++index, args), ...);
        return st;
    }
    // Steps a statement: true for a row, false when done.
    bool Step(sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        std::string why = sqlite3_errmsg(_db);
        sqlite3_reset(st);
        throw Unavailable("sqlite: " + why);
    }
    template <typename... Args>
    void Run(const char* sql, const Args&... args) {
        sqlite3_stmt* st = Query(sql, args...);
        while (Step(st)) {
        }
        sqlite3_reset(st);
    }
    int Changes() { return sqlite3_changes(_db); }
    sqlite3* Db() { return _db; }

private:
    static void Bind(sqlite3_stmt* st, int i, int64_t v) { sqlite3_bind_int64(st, i, v); }
    static void Bind(sqlite3_stmt* st, int i, int v) { sqlite3_bind_int64(st, i, v); }
    static void Bind(sqlite3_stmt* st, int i, const std::string& v) {
        sqlite3_bind_text(st, i, v.data(), int(v.size()), SQLITE_STATIC);
    }
    static void Bind(sqlite3_stmt* st, int i, const Blob& v) {
        sqlite3_bind_blob(st, i, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC);
    }

    sqlite3* _db = nullptr;
    std::map<const char*, sqlite3_stmt*> _statements;
};

// A connection borrowed from the pool for one call, with the transaction it opened.
class SqliteStorage::Lease {
public:
    Lease(SqliteStorage& owner, bool write = false) : _owner(owner) {
        std::unique_lock<std::mutex> lock(owner._mutex);
        owner._free.wait(lock, [&] { return !owner._idle.empty(); });
        _c = owner._idle.back();
        owner._idle.pop_back();
        lock.unlock();
        if (write) {
            // Writers queue here, in order, rather than in SQLite's busy handler, which sleeps and
            // retries: the process is the folder's only user, so this lock is the write lock.
            _writer = std::unique_lock<std::mutex>(owner._writeMutex);
            try {
                _c->Exec("BEGIN IMMEDIATE");
            } catch (...) {
                _writer.unlock();
                GiveBack();
                throw;
            }
            _open = true;
        }
    }
    ~Lease() {
        if (_open) sqlite3_exec(_c->Db(), "ROLLBACK", nullptr, nullptr, nullptr);
        if (_writer.owns_lock()) _writer.unlock();
        GiveBack();
    }
    void GiveBack() {
        std::lock_guard<std::mutex> lock(_owner._mutex);
        _owner._idle.push_back(_c);
        _owner._free.notify_one();
    }
    void Commit() {
        _c->Exec("COMMIT");
        _open = false;
        _writer.unlock();
    }
    Connection* operator->() { return _c; }

private:
    SqliteStorage& _owner;
    Connection* _c = nullptr;
    bool _open = false;
    std::unique_lock<std::mutex> _writer;
};

namespace {

std::string Text(sqlite3_stmt* st, int column) {
    const unsigned char* p = sqlite3_column_text(st, column);
    return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(sqlite3_column_bytes(st, column)))
             : std::string();
}

Storage::Round ReadRound(sqlite3_stmt* st) {
    Storage::Round r;
    r.id = sqlite3_column_int64(st, 0);
    r.ticket = Text(st, 1);
    r.player = Text(st, 2);
    r.board = Text(st, 3);
    r.seed = uint32_t(sqlite3_column_int64(st, 4));
    r.issued = sqlite3_column_int64(st, 5);
    r.submitted = sqlite3_column_int64(st, 6);
    r.claimedScore = sqlite3_column_int(st, 7);
    r.claimedCombo = sqlite3_column_int(st, 8);
    r.claimedBombs = sqlite3_column_int(st, 9);
    r.status = Text(st, 10);
    r.reason = Text(st, 11);
    r.flags = Text(st, 12);
    r.score = sqlite3_column_int(st, 13);
    r.bestCombo = sqlite3_column_int(st, 14);
    r.bombs = sqlite3_column_int(st, 15);
    r.steps = sqlite3_column_int(st, 16);
    return r;
}

Storage::Entry ReadEntry(sqlite3_stmt* st) {
    Storage::Entry e;
    e.player = Text(st, 0);
    e.name = Text(st, 1);
    e.score = sqlite3_column_int64(st, 2);
    e.seq = sqlite3_column_int64(st, 3);
    return e;
}

const std::string kRoundById = std::string("SELECT ") + kRoundColumns + " FROM rounds WHERE id = ?";
const std::string kRoundByIdWithLog =
    std::string("SELECT ") + kRoundColumns + ", log FROM rounds WHERE id = ?";
const std::string kRoundByTicket = std::string("SELECT ") + kRoundColumns + " FROM rounds WHERE ticket = ?";

}  // namespace

SqliteStorage::SqliteStorage(const std::string& file, int connections, bool fullSync) : _file(file) {
    if (sqlite3_threadsafe() == 0) throw Unavailable("this SQLite is built without thread support");
    for (int i = 0; i < std::max(connections, 1); ++i) {
        _all.push_back(std::make_unique<Connection>(file, fullSync));
        _idle.push_back(_all.back().get());
    }
    {
        Lease c(*this, true);
        c->Exec(kSchema);
        c.Commit();
    }
    _checkpointer = std::thread([this] { Checkpoint(); });
}

SqliteStorage::~SqliteStorage() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _stopWake.notify_all();
    if (_checkpointer.joinable()) _checkpointer.join();
}

void SqliteStorage::Checkpoint() {
    Connection c(_file, false);
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        _stopWake.wait_for(lock, std::chrono::milliseconds(250));
        if (_stopping) break;
        lock.unlock();
        sqlite3_wal_checkpoint_v2(c.Db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

void SqliteStorage::Ping() {
    Lease c(*this);
    c->Run("SELECT 1");
}

std::string SqliteStorage::SharedSecret(const std::string& candidate) {
    Lease c(*this, true);
    c->Run("INSERT INTO meta(key, value) VALUES('secret', ?) ON CONFLICT(key) DO NOTHING", candidate);
    sqlite3_stmt* st = c->Query("SELECT value FROM meta WHERE key = 'secret'");
    std::string secret = c->Step(st) ? Text(st, 0) : candidate;
    sqlite3_reset(st);
    c.Commit();
    return secret;
}

void SqliteStorage::CreatePlayer(const Player& p, const std::string& tokenHash) {
    Lease c(*this, true);
    c->Run("INSERT INTO players(id, token_hash, name, created) VALUES(?, ?, ?, ?)", p.id, tokenHash, p.name,
           p.created);
    c.Commit();
}

std::optional<Storage::Player> SqliteStorage::PlayerByToken(const std::string& tokenHash) {
    Lease c(*this);
    sqlite3_stmt* st = c->Query("SELECT id, name, created FROM players WHERE token_hash = ?", tokenHash);
    std::optional<Player> p;
    if (c->Step(st)) p = Player{Text(st, 0), Text(st, 1), sqlite3_column_int64(st, 2)};
    sqlite3_reset(st);
    return p;
}

bool SqliteStorage::RenamePlayer(const std::string& player, const std::string& name) {
    Lease c(*this, true);
    c->Run("UPDATE players SET name = ? WHERE id = ?", name, player);
    bool changed = c->Changes() > 0;
    c.Commit();
    return changed;
}

std::vector<std::string> SqliteStorage::DeletePlayer(const std::string& player) {
    Lease c(*this, true);
    std::vector<std::string> boards;
    std::vector<int64_t> scores;
    sqlite3_stmt* st = c->Query("SELECT board, score FROM entries WHERE player = ?", player);
    while (c->Step(st)) {
        boards.push_back(Text(st, 0));
        scores.push_back(sqlite3_column_int64(st, 1));
    }
    sqlite3_reset(st);
    for (std::size_t i = 0; i < boards.size(); ++i)
        c->Run(kBucketAdd, boards[i], scores[i] / BucketPoints, int64_t(-1));
    c->Run("DELETE FROM entries WHERE player = ?", player);
    c->Run("DELETE FROM verify_queue WHERE round IN (SELECT id FROM rounds WHERE player = ?)", player);
    c->Run("DELETE FROM rounds WHERE player = ?", player);
    c->Run("DELETE FROM players WHERE id = ?", player);
    c.Commit();
    return boards;
}

Storage::Round SqliteStorage::InsertPending(const Round& r, int64_t leaseUntil, bool& inserted) {
    Lease c(*this, true);
    c->Run(
        "INSERT INTO rounds(ticket, player, board, seed, issued, submitted, claimed_score, claimed_combo, "
        "claimed_bombs, log, status) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending') "
        "ON CONFLICT(ticket) DO NOTHING",
        r.ticket, r.player, r.board, int64_t(r.seed), r.issued, r.submitted, r.claimedScore, r.claimedCombo,
        r.claimedBombs, Connection::Blob{r.log});
    inserted = c->Changes() > 0;
    Round stored;
    if (inserted) {
        // What was just written, without reading it back (the log stays with the caller).
        stored = r;
        stored.id = sqlite3_last_insert_rowid(c->Db());
        stored.status = "pending";
        stored.log.clear();
        c->Run("INSERT INTO verify_queue(round, lease_until) VALUES(?, ?)", stored.id, leaseUntil);
    } else {
        sqlite3_stmt* st = c->Query(kRoundByTicket.c_str(), r.ticket);
        if (!c->Step(st)) throw Unavailable("sqlite: the round of this ticket is not there");
        stored = ReadRound(st);
        sqlite3_reset(st);
    }
    c.Commit();
    return stored;
}

std::optional<Storage::Round> SqliteStorage::RoundById(int64_t id, bool withLog) {
    Lease c(*this);
    sqlite3_stmt* st = c->Query(withLog ? kRoundByIdWithLog.c_str() : kRoundById.c_str(), id);
    std::optional<Round> r;
    if (c->Step(st)) {
        r = ReadRound(st);
        if (withLog)
            r->log.assign(static_cast<const char*>(sqlite3_column_blob(st, 17)),
                          std::size_t(sqlite3_column_bytes(st, 17)));
    }
    sqlite3_reset(st);
    return r;
}

std::optional<Storage::Round> SqliteStorage::RoundByTicket(const std::string& ticket) {
    Lease c(*this);
    sqlite3_stmt* st = c->Query(kRoundByTicket.c_str(), ticket);
    std::optional<Round> r;
    if (c->Step(st)) r = ReadRound(st);
    sqlite3_reset(st);
    return r;
}

void SqliteStorage::ReleaseLeases() {
    Lease c(*this, true);
    c->Run("UPDATE verify_queue SET lease_until = 0");
    c.Commit();
}

std::vector<int64_t> SqliteStorage::ClaimPending(int64_t now, int64_t leaseUntil, int limit) {
    Lease c(*this, true);
    std::vector<int64_t> ids;
    sqlite3_stmt* st =
        c->Query("SELECT round FROM verify_queue WHERE lease_until < ? ORDER BY round LIMIT ?", now, limit);
    while (c->Step(st)) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    for (int64_t id : ids) c->Run("UPDATE verify_queue SET lease_until = ? WHERE round = ?", leaseUntil, id);
    c.Commit();
    return ids;
}

bool SqliteStorage::Finish(int64_t round, const Outcome& o) {
    Lease c(*this, true);
    c->Run(
        "UPDATE rounds SET status = ?, reason = ?, flags = ?, score = ?, best_combo = ?, bombs = ?, steps = "
        "? "
        "WHERE id = ? AND status = 'pending'",
        o.status, o.reason, o.flags, o.score, o.bestCombo, o.bombs, o.steps, round);
    bool changed = c->Changes() > 0;
    c->Run("DELETE FROM verify_queue WHERE round = ?", round);
    if (changed && o.status == "accepted") {
        std::string player = o.player;
        if (player.empty()) {
            sqlite3_stmt* st = c->Query("SELECT player FROM rounds WHERE id = ?", round);
            if (c->Step(st)) player = Text(st, 0);
            sqlite3_reset(st);
        }
        for (const auto& board : o.boards) {
            // The write lock is held (BEGIN IMMEDIATE): the old score read here is still the old one.
            std::optional<int64_t> old;
            sqlite3_stmt* e =
                c->Query("SELECT score FROM entries WHERE board = ? AND player = ?", board, player);
            if (c->Step(e)) old = sqlite3_column_int64(e, 0);
            sqlite3_reset(e);
            if (old && *old >= o.score) continue;  // the best stays, and a tie stays with the first
            c->Run(
                "INSERT INTO entries(board, player, score, seq) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(board, player) DO UPDATE SET score = excluded.score, seq = excluded.seq",
                board, player, int64_t(o.score), round);
            if (old) c->Run(kBucketAdd, board, *old / BucketPoints, int64_t(-1));
            c->Run(kBucketAdd, board, int64_t(o.score) / BucketPoints, int64_t(1));
        }
    }
    c.Commit();
    return changed;
}

std::vector<Storage::Entry> SqliteStorage::Top(const std::string& board, int limit,
                                               std::optional<Entry> after) {
    Lease c(*this);
    std::vector<Entry> out;
    if (after) {
        // Ties with the cursor's score first, then everything below it: both walk the rank index.
        sqlite3_stmt* st = c->Query(
            "SELECT e.player, p.name, e.score, e.seq FROM entries e JOIN players p ON p.id = e.player "
            "WHERE e.board = ? AND e.score = ? AND e.seq > ? ORDER BY e.seq LIMIT ?",
            board, after->score, after->seq, limit);
        while (c->Step(st)) out.push_back(ReadEntry(st));
        sqlite3_reset(st);
        if (int(out.size()) >= limit) return out;
        st = c->Query(
            "SELECT e.player, p.name, e.score, e.seq FROM entries e JOIN players p ON p.id = e.player "
            "WHERE e.board = ? AND e.score < ? ORDER BY e.score DESC, e.seq ASC LIMIT ?",
            board, after->score, limit - int(out.size()));
        while (c->Step(st)) out.push_back(ReadEntry(st));
        sqlite3_reset(st);
        return out;
    }
    sqlite3_stmt* st = c->Query(
        "SELECT e.player, p.name, e.score, e.seq FROM entries e JOIN players p ON p.id = e.player "
        "WHERE e.board = ? ORDER BY e.score DESC, e.seq ASC LIMIT ?",
        board, limit);
    while (c->Step(st)) out.push_back(ReadEntry(st));
    sqlite3_reset(st);
    return out;
}

std::optional<Storage::Entry> SqliteStorage::EntryOf(const std::string& board, const std::string& player) {
    std::optional<Entry> e;
    {
        Lease c(*this);
        sqlite3_stmt* st = c->Query(
            "SELECT e.player, p.name, e.score, e.seq FROM entries e JOIN players p ON p.id = e.player "
            "WHERE e.board = ? AND e.player = ?",
            board, player);
        if (c->Step(st)) e = ReadEntry(st);
        sqlite3_reset(st);
    }
    return e;
}

int64_t SqliteStorage::CountAhead(const std::string& board, int64_t score, int64_t seq) {
    Lease c(*this);
    int64_t n = 0, bucket = score / BucketPoints;
    sqlite3_stmt* st = c->Query(
        "SELECT coalesce(sum(n), 0) FROM entry_buckets WHERE board = ? AND bucket > ?", board, bucket);
    if (c->Step(st)) n += sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    st = c->Query("SELECT count(*) FROM entries WHERE board = ? AND score > ? AND score < ?", board, score,
                  (bucket + 1) * BucketPoints);
    if (c->Step(st)) n += sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    st =
        c->Query("SELECT count(*) FROM entries WHERE board = ? AND score = ? AND seq < ?", board, score, seq);
    if (c->Step(st)) n += sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    return n;
}

std::vector<Storage::Entry> SqliteStorage::Ahead(const std::string& board, int64_t score, int64_t seq,
                                                 int count) {
    Lease c(*this);
    std::vector<Entry> out;  // nearest first while collecting
    sqlite3_stmt* st = c->Query(
        "SELECT e.player, p.name, e.score, e.seq FROM entries e JOIN players p ON p.id = e.player "
        "WHERE e.board = ? AND e.score = ? AND e.seq < ? ORDER BY e.seq DESC LIMIT ?",
        board, score, seq, count);
    while (c->Step(st)) out.push_back(ReadEntry(st));
    sqlite3_reset(st);
    if (int(out.size()) < count) {
        st = c->Query(
            "SELECT e.player, p.name, e.score, e.seq FROM entries e JOIN players p ON p.id = e.player "
            "WHERE e.board = ? AND e.score > ? ORDER BY e.score ASC, e.seq DESC LIMIT ?",
            board, score, count - int(out.size()));
        while (c->Step(st)) out.push_back(ReadEntry(st));
        sqlite3_reset(st);
    }
    return {out.rbegin(), out.rend()};
}

void SqliteStorage::ForEachEntry(const std::string& board, int64_t afterSeq,
                                 const std::function<void(const Entry&)>& each) {
    Lease c(*this);
    sqlite3_stmt* st =
        c->Query("SELECT e.player, '', e.score, e.seq FROM entries e WHERE e.board = ? AND e.seq > ?", board,
                 afterSeq);
    while (c->Step(st)) each(ReadEntry(st));
    sqlite3_reset(st);
}

int64_t SqliteStorage::CountEntries(const std::string& board) {
    Lease c(*this);
    sqlite3_stmt* st = c->Query("SELECT count(*) FROM entries WHERE board = ?", board);
    int64_t n = c->Step(st) ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    return n;
}

int64_t SqliteStorage::PendingCount() {
    Lease c(*this);
    sqlite3_stmt* st = c->Query("SELECT count(*) FROM verify_queue");
    int64_t n = c->Step(st) ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    return n;
}

}  // namespace lbserver
