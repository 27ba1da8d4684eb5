// libFuzzer target for the records file reader. Whatever the bytes, nothing may crash or hang; anything
// accepted is a book of at most ten rounds in order, comes back unchanged through the writer, and writes a
// file within the bound; and adding a round to it keeps all of that true.
//   ./records_fuzz -max_len=4200
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "game/RecordBook.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckBook(const RecordBook& book) {
    Check(book.Count() >= 0 && book.Count() <= RecordBook::MaxBest);
    Check(book.RoundsPlayed() >= book.Count());
    for (int i = 0; i < book.Count(); ++i) {
        const RoundRecord& r = book.Best(i);
        Check(r.score >= 0 && r.bestCombo >= 0 && r.bombs >= 0 && r.date >= 0);
        if (i > 0) Check(book.Best(i - 1).score >= r.score);
    }
    const std::string text = book.ToJson();
    Check(text.size() <= RecordBook::MaxFileSize);
    RecordBook again;
    Check(again.FromJson(text));
    Check(again.ToJson() == text);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    RecordBook book;
    if (!book.FromJson(in)) {
        Check(book.Count() == 0 && book.RoundsPlayed() == 0 && book.TotalScore() == 0);
        return 0;
    }
    CheckBook(book);
    // A round made of the input's first bytes, added in memory (the keep-the-best insertion; no file).
    int32_t score = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        score = static_cast<int32_t>((static_cast<uint32_t>(score) << 8) | data[i]);
    const int64_t played = book.RoundsPlayed();
    book.Record(
        RoundRecord{score, static_cast<int64_t>(size) * 86400, score / 3, score > 0 ? -score : score});
    Check(book.RoundsPlayed() == played + (played < std::numeric_limits<int64_t>::max() ? 1 : 0));
    CheckBook(book);
    return 0;
}
