#pragma once
// What the next game scene plays, chosen where the player chose it (the title's Start or Daily, a row's
// Watch): a round of its own (ranked when a ticket is at hand), today's daily board, or the playback of a
// round log. Retry plays the same kind again; a replay's Leave goes back to the title.
#include <string>

class NextRound {
public:
    enum class Kind { Play, Daily, Replay };
    static void Set(Kind kind, std::string replayLog = "");
    static Kind GetKind();
    static const std::string& GetReplayLog();
    static void Reset() { Set(Kind::Play); }
};
