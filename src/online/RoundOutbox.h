#pragma once
// Ranked rounds finished but not yet answered by the server, in "outbox.json" of the data folder, so that
// a round played offline, or when the game was closed before it went, is sent on a later run. The queue
// holds at most MaxRounds: when a new round would pass that, the oldest goes (its ticket has run out long
// since). A round leaves the queue once the server has given its verdict, never before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/QueuedRound.h"

class RoundOutbox {
public:
    static constexpr const char* FileName = "outbox.json";
    static constexpr int MaxRounds = 32;
    // A log the server would refuse as too large for its 64 KB body once in Base64.
    static constexpr std::size_t MaxLogBytes = 46 * 1024;
    static constexpr std::size_t MaxFileSize = 4 * 1024 * 1024;

    // Queues the round and writes the file; returns its local number, or 0 when the round cannot be
    // queued (a log past the bound).
    int64_t Add(QueuedRound round);
    // Removes a round (answered) and writes the file.
    void Remove(int64_t local);
    // Counts one more try of a round and writes the file.
    void CountTry(int64_t local);
    const std::vector<QueuedRound>& GetRounds() const { return _rounds; }
    bool IsQueued(int64_t local) const;
    // Rounds dropped because the queue was full since start-up.
    int GetDropped() const { return _dropped; }

    std::string ToJson() const;
    bool FromJson(std::string_view text);
    void Load();
    bool Save() const;
    void Clear();
    static std::string Path();

private:
    std::vector<QueuedRound> _rounds;
    int64_t _next = 1;
    int _dropped = 0;
};
