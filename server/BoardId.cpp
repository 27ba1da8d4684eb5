#include "server/BoardId.h"

#include <cstdio>

namespace lbserver {

namespace {

constexpr int64_t kDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool Digits(std::string_view s, std::size_t from, std::size_t count, int64_t& out) {
    if (from + count > s.size()) return false;
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Monday of ISO week 1 of an ISO year, in days since the epoch.
int64_t IsoWeekOneMonday(int64_t year) {
    int64_t jan4 = BoardId::DaysFromCivil(year, 1, 4);
    return jan4 - ((jan4 + 3) % 7 + 7) % 7;  // the Monday on or before 4 January
}

int64_t IsoWeeksIn(int64_t year) { return (IsoWeekOneMonday(year + 1) - IsoWeekOneMonday(year)) / 7; }

}  // namespace

int64_t BoardId::DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void BoardId::CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

std::string BoardId::Iso8601(int64_t t) {
    int64_t days = FloorDiv(t, kDay), y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    int64_t s = t - days * kDay;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02dZ", (long long)y, m, d, int(s / 3600),
                  int(s / 60 % 60), int(s % 60));
    return buf;
}

BoardId BoardId::All() { return BoardId(); }

BoardId BoardId::DailyAt(int64_t t) {
    int64_t days = FloorDiv(t, kDay), y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "daily:%04lld-%02u-%02u", (long long)y, m, d);
    BoardId b;
    b._kind = Kind::Daily;
    b._name = buf;
    b._opens = days * kDay;
    b._closes = b._opens + kDay;
    return b;
}

BoardId BoardId::WeeklyAt(int64_t t) {
    int64_t days = FloorDiv(t, kDay);
    // 1970-01-01 was a Thursday; the ISO year is the year of this week's Thursday.
    int64_t monday = days - ((days + 3) % 7 + 7) % 7;
    int64_t thursday = monday + 3, isoYear;
    unsigned tm, td;
    CivilFromDays(thursday, isoYear, tm, td);
    int64_t week = (monday - IsoWeekOneMonday(isoYear)) / 7 + 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "weekly:%04lld-W%02lld", (long long)isoYear, (long long)week);
    BoardId b;
    b._kind = Kind::Weekly;
    b._name = buf;
    b._opens = monday * kDay;
    b._closes = b._opens + 7 * kDay;
    return b;
}

std::optional<BoardId> BoardId::Parse(std::string_view s) {
    if (s == "all") return All();
    int64_t y, m, d, w;
    if (s.size() == 16 && s.substr(0, 6) == "daily:" && Digits(s, 6, 4, y) && s[10] == '-' &&
        Digits(s, 11, 2, m) && s[13] == '-' && Digits(s, 14, 2, d)) {
        if (y < 2000 || m < 1 || m > 12 || d < 1) return std::nullopt;
        int64_t days = DaysFromCivil(y, unsigned(m), unsigned(d));
        int64_t yy;
        unsigned mm, dd;
        CivilFromDays(days, yy, mm, dd);
        if (yy != y || mm != m || dd != d) return std::nullopt;  // 2027-02-30 and the like
        return DailyAt(days * kDay);
    }
    if (s.size() == 15 && s.substr(0, 7) == "weekly:" && Digits(s, 7, 4, y) && s[11] == '-' && s[12] == 'W' &&
        Digits(s, 13, 2, w)) {
        if (y < 2000 || w < 1 || w > IsoWeeksIn(y)) return std::nullopt;
        return WeeklyAt((IsoWeekOneMonday(y) + (w - 1) * 7) * kDay);
    }
    return std::nullopt;
}

}  // namespace lbserver
