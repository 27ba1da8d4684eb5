#pragma once
// The embedded store: one SQLite file in the data folder, in WAL mode, so readers never wait for the
// writer. A pool of connections, one taken per call; writes take the write lock at their start
// (BEGIN IMMEDIATE) so two writers never deadlock. synchronous=NORMAL: a commit survives the process
// being killed, which is what a 200 promises (a power cut may lose the last commits; --fsync FULL).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Storage.h"

struct sqlite3;

namespace lbserver {

class SqliteStorage : public Storage {
public:
    SqliteStorage(const std::string& file, int connections, bool fullSync);
    ~SqliteStorage() override;

    std::string Describe() const override { return "sqlite:" + _file; }
    void Ping() override;
    std::string SharedSecret(const std::string& candidate) override;
    void CreatePlayer(const Player& player, const std::string& tokenHash) override;
    std::optional<Player> PlayerByToken(const std::string& tokenHash) override;
    bool RenamePlayer(const std::string& player, const std::string& name) override;
    std::vector<std::string> DeletePlayer(const std::string& player) override;
    Round InsertPending(const Round& round, int64_t leaseUntil, bool& inserted) override;
    std::optional<Round> RoundById(int64_t id, bool withLog) override;
    std::optional<Round> RoundByTicket(const std::string& ticket) override;
    void ReleaseLeases() override;
    std::vector<int64_t> ClaimPending(int64_t now, int64_t leaseUntil, int limit) override;
    bool Finish(int64_t round, const Outcome& outcome) override;
    std::vector<Entry> Top(const std::string& board, int limit, std::optional<Entry> after) override;
    std::optional<Entry> EntryOf(const std::string& board, const std::string& player) override;
    int64_t CountAhead(const std::string& board, int64_t score, int64_t seq) override;
    std::vector<Entry> Ahead(const std::string& board, int64_t score, int64_t seq, int count) override;
    void ForEachEntry(const std::string& board, int64_t afterSeq,
                      const std::function<void(const Entry&)>& each) override;
    int64_t CountEntries(const std::string& board) override;
    int64_t PendingCount() override;

    class Connection;

private:
    class Lease;
    void Checkpoint();
    std::string _file;
    std::mutex _mutex;
    std::mutex _writeMutex;
    std::condition_variable _free;
    std::vector<std::unique_ptr<Connection>> _all;
    std::vector<Connection*> _idle;
    std::condition_variable _stopWake;  // the checkpointer's, apart from the pool's
    bool _stopping = false;
    std::thread _checkpointer;
};

}  // namespace lbserver
