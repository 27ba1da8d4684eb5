#pragma once
// Replays rounds on worker threads of this process and records the outcome. A round reaches a worker
// straight from the request that stored it, or from the queue table: a sweeper leases rounds whose
// lease ran out (a copy that died, a restart, a queue that was full), so nothing pending is forgotten.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Metrics.h"
#include "server/Ranks.h"
#include "server/RoundVerifier.h"
#include "server/Storage.h"

namespace lbserver {

class VerificationPool {
public:
    struct Settings {
        int workers = 2;
        int64_t leaseMs = 10000;  // how long a claimed round stays with its claimer
        std::size_t maxQueued = 10000;
        int64_t sweepMs = 1000;
    };
    // Called on a worker thread with the round as stored after the attempt (still pending if the
    // database failed meanwhile).
    using Done = std::function<void(const Storage::Round&)>;

    VerificationPool(Storage& storage, Ranks& ranks, const RoundVerifier& verifier, Metrics& metrics,
                     Settings settings);
    ~VerificationPool();
    void Start();
    // Drops nothing: jobs not started stay pending in the table, for the next start or another copy.
    void Stop();
    // False when the queue is full; the round then waits in the table for the sweeper.
    bool Submit(int64_t round, Done done);
    // The same, for a round the caller has just stored and still holds (log included): no read back.
    bool Submit(Storage::Round round, Done done);
    std::size_t Queued();
    int64_t LeaseMs() const { return _settings.leaseMs; }

    // The verdict on a stored round (pure: the tests of the rules table use it too).
    static Storage::Outcome Judge(const Storage::Round& round, const RoundVerifier& verifier);

private:
    struct Job {
        int64_t round;
        Done done;
        std::optional<Storage::Round> stored;
    };
    void Work();
    void Sweep();
    void Verify(const Job& job);

    Storage& _storage;
    Ranks& _ranks;
    const RoundVerifier& _verifier;
    Metrics& _metrics;
    Settings _settings;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _sweepWake;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
    std::thread _sweeper;
};

}  // namespace lbserver
