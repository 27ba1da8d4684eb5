// libFuzzer target for what the online client reads from outside: the score server's answers and its own
// files (the account and the outbox). Whatever the bytes, nothing may crash or hang; what is accepted
// holds only values in range, and the files come back unchanged through their writers.
//   ./online_fuzz -max_len=8192
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "online/OnlineAccount.h"
#include "online/OnlineApi.h"
#include "online/RoundOutbox.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    OnlineApi::ReadHealth(in);
    if (auto a = OnlineApi::ReadPlayer(in)) Check(!a->player.empty() && !a->token.empty());
    if (auto t = OnlineApi::ReadTicket(in)) Check(!t->id.empty() && OnlineApi::IsBoardId(t->board));
    if (auto r = OnlineApi::ReadRound(in))
        Check((r->status == "accepted" || r->status == "pending" || r->status == "rejected") && r->rank >= 0);
    if (auto b = OnlineApi::ReadBoard(in)) {
        Check(b->rows.size() <= 500);
        for (const BoardRow& row : b->rows) Check(row.score >= 0 && row.rank >= 0);
    }
    if (auto d = OnlineApi::ReadDaily(in)) Check(d->board.rfind("daily:", 0) == 0);
    if (auto log = OnlineApi::ReadLog(in)) Check(log->size() <= HttpClient::MaxResponseBytes);

    RoundOutbox box;
    if (box.FromJson(in)) {
        Check(static_cast<int>(box.GetRounds().size()) <= RoundOutbox::MaxRounds);
        for (const QueuedRound& q : box.GetRounds())
            Check(q.local > 0 && !q.ticket.empty() && !q.log.empty() &&
                  q.log.size() <= RoundOutbox::MaxLogBytes);
        const std::string text = box.ToJson();
        RoundOutbox again;
        Check(again.FromJson(text) && again.GetRounds() == box.GetRounds() && again.ToJson() == text);
    }
    OnlineAccount account;
    if (account.FromJson(in)) {
        Check(static_cast<int>(account.GetTickets().size()) <= OnlineAccount::MaxTickets);
        const std::string text = account.ToJson();
        OnlineAccount again;
        Check(again.FromJson(text) && again.ToJson() == text);
    }
    return 0;
}
