#include "server/VerificationPool.h"

#include <chrono>

#include "server/BoardId.h"
#include "server/JsonLog.h"

namespace lbserver {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What one round can be, by the rules: a clock of 30 s that bonuses lengthen and a high score speeds
// up. Outside these, or faster than hands, a round is flagged for a person to look at.
constexpr int32_t kStepsPerSecond = 60;
constexpr int32_t kFewestSteps = 10 * kStepsPerSecond;
constexpr int32_t kMostSteps = 600 * kStepsPerSecond;
constexpr int32_t kBusiestStep = 3;
constexpr int32_t kGrabsPerSecond = 12;

void AddFlag(std::string& flags, const char* flag) {
    if (!flags.empty()) flags += ",";
    flags += flag;
}

}  // namespace

VerificationPool::VerificationPool(Storage& storage, Ranks& ranks, const RoundVerifier& verifier,
                                   Metrics& metrics, Settings settings)
    : _storage(storage), _ranks(ranks), _verifier(verifier), _metrics(metrics), _settings(settings) {
    _metrics.Help("loopburst_rounds_verified_total", "counter", "Rounds verified, by outcome");
    _metrics.Help("loopburst_rounds_flagged_total", "counter", "Accepted rounds flagged for review");
}

VerificationPool::~VerificationPool() { Stop(); }

void VerificationPool::Start() {
    for (int i = 0; i < std::max(_settings.workers, 1); ++i) _threads.emplace_back([this] { Work(); });
    _sweeper = std::thread([this] { Sweep(); });
}

void VerificationPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping && _threads.empty()) return;
        _stopping = true;
        _jobs.clear();
    }
    _wake.notify_all();
    _sweepWake.notify_all();
    for (auto& t : _threads) t.join();
    _threads.clear();
    if (_sweeper.joinable()) _sweeper.join();
}

bool VerificationPool::Submit(int64_t round, Done done) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping || _jobs.size() >= _settings.maxQueued) return false;
        _jobs.push_back({round, std::move(done), std::nullopt});
    }
    _wake.notify_one();
    return true;
}

bool VerificationPool::Submit(Storage::Round round, Done done) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping || _jobs.size() >= _settings.maxQueued) return false;
        int64_t id = round.id;
        _jobs.push_back({id, std::move(done), std::move(round)});
    }
    _wake.notify_one();
    return true;
}

std::size_t VerificationPool::Queued() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _jobs.size();
}

void VerificationPool::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || !_jobs.empty(); });
            if (_stopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        Verify(job);
    }
}

void VerificationPool::Sweep() {
    bool failing = false;
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        bool room = _jobs.size() < _settings.maxQueued / 2;
        lock.unlock();
        if (room) {
            try {
                int64_t now = NowMs();
                auto ids = _storage.ClaimPending(now, now + _settings.leaseMs, 200);
                for (int64_t id : ids) Submit(id, {});
                if (!ids.empty()) JsonLog::Info("pending rounds resumed", {{"rounds", ids.size()}});
                failing = false;
            } catch (const Storage::Unavailable& e) {
                // The database is away; the rounds wait in it for the next sweep. Said once a streak.
                if (!failing) JsonLog::Warn("queue sweep failed", {{"reason", e.what()}});
                failing = true;
            }
        }
        lock.lock();
        _sweepWake.wait_for(lock, std::chrono::milliseconds(_settings.sweepMs), [&] { return _stopping; });
    }
}

Storage::Outcome VerificationPool::Judge(const Storage::Round& round, const RoundVerifier& verifier) {
    Storage::Outcome o;
    o.status = "rejected";
    std::string why;
    auto r = verifier.Replay(round.log, &why);
    if (!r) {
        o.reason = "the log does not replay: " + why;
        return o;
    }
    o.score = r->score;
    o.bestCombo = r->bestCombo;
    o.bombs = r->bombs;
    o.steps = r->steps;
    if (!verifier.AcceptsRules(r->rulesVersion)) {
        o.reason = "rules version " + std::to_string(r->rulesVersion) + " is not accepted";
    } else if (r->seed != round.seed) {
        o.reason = "the log's seed is not the ticket's";
    } else if (r->score != round.claimedScore) {
        o.reason = "claimed score " + std::to_string(round.claimedScore) + ", the log gives " +
                   std::to_string(r->score);
    } else if (r->bestCombo != round.claimedCombo) {
        o.reason = "claimed best combo " + std::to_string(round.claimedCombo) + ", the log gives " +
                   std::to_string(r->bestCombo);
    } else if (r->bombs != round.claimedBombs) {
        o.reason = "claimed bombs " + std::to_string(round.claimedBombs) + ", the log gives " +
                   std::to_string(r->bombs);
    } else {
        o.status = "accepted";
        int64_t playedMs = int64_t(r->steps) * 1000 / kStepsPerSecond;
        if (round.submitted - round.issued + 2000 < playedMs) AddFlag(o.flags, "sent-before-it-could-end");
        if (r->steps < kFewestSteps || r->steps > kMostSteps) AddFlag(o.flags, "length");
        if (r->busiestStep > kBusiestStep) AddFlag(o.flags, "commands-per-step");
        if (r->steps > 0 && int64_t(r->grabs) * kStepsPerSecond > int64_t(kGrabsPerSecond) * r->steps)
            AddFlag(o.flags, "grabs-per-second");
        o.boards.push_back("all");
        o.boards.push_back(BoardId::WeeklyAt(round.submitted / 1000).Name());
        if (round.board != "all") o.boards.push_back(round.board);
    }
    return o;
}

void VerificationPool::Verify(const Job& job) {
    std::optional<Storage::Round> round = job.stored;
    try {
        if (!round) round = _storage.RoundById(job.round, true);
        if (!round) return;  // deleted with its player meanwhile
        if (round->status == "pending") {
            auto started = std::chrono::steady_clock::now();
            Storage::Outcome o = Judge(*round, _verifier);
            o.player = round->player;
            double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            _metrics.Add("loopburst_verify_seconds_total", "", seconds);
            bool finished = _storage.Finish(round->id, o);
            if (finished) {
                _metrics.Add("loopburst_rounds_verified_total", "outcome=\"" + o.status + "\"");
                if (!o.flags.empty()) {
                    _metrics.Add("loopburst_rounds_flagged_total", "");
                    JsonLog::Info("round flagged", {{"round", round->id}, {"flags", o.flags}});
                }
                if (o.status == "accepted")
                    for (const auto& board : o.boards)
                        _ranks.Recorded(board, round->player, o.score, round->id);
                else
                    JsonLog::Info("round rejected", {{"round", round->id}, {"reason", o.reason}});
            }
            round->log.clear();
            if (finished) {
                // What was just committed; only a round someone else finished first is read back.
                round->status = o.status;
                round->reason = o.reason;
                round->flags = o.flags;
                round->score = o.score;
                round->bestCombo = o.bestCombo;
                round->bombs = o.bombs;
                round->steps = o.steps;
            } else if (auto stored = _storage.RoundById(job.round, false)) {
                round = stored;
            }
        }
    } catch (const Storage::Unavailable& e) {
        JsonLog::Warn("verification postponed", {{"round", job.round}, {"reason", e.what()}});
    }
    if (job.done) {
        if (!round) {
            round.emplace();
            round->id = job.round;
            round->status = "pending";
        }
        job.done(*round);
    }
}

}  // namespace lbserver
