#include "game/NextRound.h"

#include <utility>

namespace {
NextRound::Kind g_kind = NextRound::Kind::Play;
std::string g_log;
}  // namespace

void NextRound::Set(Kind kind, std::string replayLog) {
    g_kind = kind;
    g_log = kind == Kind::Replay ? std::move(replayLog) : std::string();
}

NextRound::Kind NextRound::GetKind() { return g_kind; }
const std::string& NextRound::GetReplayLog() { return g_log; }
