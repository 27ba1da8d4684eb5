#pragma once
// The store for deployments: PostgreSQL through libpq, a pool of connections with statements prepared
// on each. A connection that breaks is reset on its next use; while the server is away every call fails
// at once with Unavailable (connect_timeout bounds a connection attempt), so requests get 503 quickly
// and the pool reconnects by itself when it is back. Pending rounds are leased with
// FOR UPDATE SKIP LOCKED, so any number of copies take work from one queue without meeting.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace lbserver {

class PostgresStorage : public Storage {
public:
    PostgresStorage(const std::string& url, int connections);
    ~PostgresStorage() override;

    std::string Describe() const override { return "postgresql"; }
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
    std::string _conninfo;
    std::mutex _mutex;
    std::condition_variable _free;
    std::vector<std::unique_ptr<Connection>> _all;
    std::vector<Connection*> _idle;
};

}  // namespace lbserver
