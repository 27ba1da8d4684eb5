#pragma once
// Board names are time windows: "all", "daily:YYYY-MM-DD" and "weekly:YYYY-Www" (ISO weeks), all in UTC.
// A name is parsed strictly, so one board never has two spellings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lbserver {

class BoardId {
public:
    enum class Kind { All, Daily, Weekly };

    static std::optional<BoardId> Parse(std::string_view text);
    static BoardId All();
    static BoardId DailyAt(int64_t unixSeconds);
    static BoardId WeeklyAt(int64_t unixSeconds);

    Kind Type() const { return _kind; }
    const std::string& Name() const { return _name; }
    // The window's first second and the first second after it (0 and INT64_MAX for "all").
    int64_t Opens() const { return _opens; }
    int64_t Closes() const { return _closes; }

    // Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
    static int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
    static void CivilFromDays(int64_t days, int64_t& y, unsigned& m, unsigned& d);
    static std::string Iso8601(int64_t unixSeconds);

private:
    Kind _kind = Kind::All;
    std::string _name = "all";
    int64_t _opens = 0;
    int64_t _closes = INT64_MAX;
};

}  // namespace lbserver
