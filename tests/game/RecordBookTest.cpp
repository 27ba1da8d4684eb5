// The local records: the ten best rounds in order, every round counted, a file that never grows past its
// bound however many rounds are played, a hostile or broken file kept aside while the book goes on, keys
// of a newer version kept, and games sharing the file losing none of each other's rounds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game/RecordBook.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"
#include "support/TempDir.h"

namespace {

class RecordBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("lb_records_");
        ASSERT_FALSE(dir.empty());
        Application::SetPersistentDataPath(dir);
        book.Reset();
    }
    void TearDown() override {
        Log::SetCapture(false);
        Trace::SetCapture(false);
        RecordBook::SetClock(nullptr);
        Application::Reset();
        RemoveTempDir(dir);
    }
    void Write(const std::string& bytes) { std::ofstream(RecordBook::Path(), std::ios::binary) << bytes; }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
    RecordBook book;
};

TEST_F(RecordBookTest, KeepsTheTenBestInOrderWithTiesBelowAndCountsEveryRound) {
    const int scores[] = {500, 900, 100, 900, 0, 700, 300, 800, 200, 600, 400, 1000, 50};
    int64_t total = 0;
    for (int i = 0; i < static_cast<int>(std::size(scores)); ++i) {
        // The index marks each round: date 1000 + i, combo i, bombs 2i. The 1000 points at index
        // 11 must come back with combo 11 and bombs 22, and the two 900s with dates 1001 and 1003.
        ASSERT_TRUE(book.AddRound(RoundRecord{scores[i], 1000 + i, i, i * 2}));
        total += scores[i];
    }
    EXPECT_EQ(book.RoundsPlayed(), 13);
    // The total is 6450 and includes 100, 50 and 0, which did not make the best ten.
    EXPECT_EQ(book.TotalScore(), total);
    ASSERT_EQ(book.Count(), RecordBook::MaxBest);
    const int best[] = {1000, 900, 900, 800, 700, 600, 500, 400, 300, 200};
    for (int i = 0; i < RecordBook::MaxBest; ++i) EXPECT_EQ(book.Best(i).score, best[i]) << i;
    EXPECT_EQ(book.Best(1).date, 1001) << "of two equal scores the earlier round stays above";
    EXPECT_EQ(book.Best(2).date, 1003);
    EXPECT_EQ(book.Best(0).bestCombo, 11);
    EXPECT_EQ(book.Best(0).bombs, 22);

    RecordBook again;
    again.Load();
    EXPECT_EQ(again.ToJson(), book.ToJson()) << "the file holds the whole book";
}

TEST_F(RecordBookTest, ARoundOfNoPointsIsCountedButNotListed) {
    for (int score : {0, 300, 0}) ASSERT_TRUE(book.AddRound(RoundRecord{score, 1, 0, 0}));
    EXPECT_EQ(book.RoundsPlayed(), 3);
    EXPECT_EQ(book.TotalScore(), 300);
    ASSERT_EQ(book.Count(), 1);
    EXPECT_EQ(book.Best(0).score, 300);
}

TEST_F(RecordBookTest, TheFileStaysWithinItsBoundWhateverIsPlayed) {
    std::uintmax_t largest = 0;
    for (int i = 0; i < 120; ++i) {
        // The largest values each field can take make the longest text.
        book.AddRound(RoundRecord{i % 7 == 0 ? 2147483647 : i, 253402300799, 2147483647, 2147483647});
        // Measured after each round, so a peak in the middle of the run counts too. Every seventh
        // round has the top score, so by i = 63 all ten places hold the longest entries.
        largest = std::max(largest, std::filesystem::file_size(RecordBook::Path()));
    }
    EXPECT_LE(largest, RecordBook::MaxFileSize);
    EXPECT_EQ(book.RoundsPlayed(), 120);
    EXPECT_EQ(book.Count(), RecordBook::MaxBest);

    // Counters at their largest stop there rather than wrap round.
    Write(R"({"version":1,"played":9223372036854775807,"total":9223372036854775807,"best":[]})");
    book.Load();
    // Either addition would pass the top of int64_t, and signed overflow is undefined in C++, so
    // the limit has to apply before the sum is made.
    book.AddRound(RoundRecord{2147483647, 1, 1, 1});
    EXPECT_EQ(book.RoundsPlayed(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(book.TotalScore(), std::numeric_limits<int64_t>::max());
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(Files::IsTemporaryOf(e.path().filename().string(), RecordBook::FileName))
            << "a temporary was left: " << e.path();
}

// Builds a well-formed file of n rounds scoring 0, 10, 20 and so on, worst first, with a played
// counter fixed at 3.
std::string Many(int n) {
    std::string best;
    for (int i = 0; i < n; ++i)
        best += (i ? "," : "") + std::string(R"({"score":)") + std::to_string(i * 10) +
                R"(,"date":1,"combo":1,"bombs":0})";
    return R"({"version":1,"played":3,"total":5,"best":[)" + best + "]}";
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\xff\xfe";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

namespace fs = std::filesystem;

// What a hostile records file is made of: bytes, or something else at the path.
struct Hostile {
    const char* name;
    std::function<void(const std::string& path)> make;
    int kept;         // rounds the book keeps from it
    int64_t played;   // and its count
    const char* why;  // in the warning
};

std::function<void(const std::string&)> Bytes(std::string bytes) {
    return [bytes](const std::string& path) { std::ofstream(path, std::ios::binary) << bytes; };
}

// Every file that cannot be used whole is moved aside as it is, with a warning and a trace line; the book
// keeps what of it could be read, and the next round writes a new file beside the kept one.
TEST_F(RecordBookTest, AFileThatCannotBeUsedWholeIsMovedAsideNeverWrittenOver) {
    const std::string good = R"({"version":1,"played":2,"total":30,"best":[]})";
    std::vector<Hostile> cases = {
        {"empty", Bytes(""), 0, 0, "not a records file"},
        {"truncated", Bytes(R"({"version":1,"played":2,"total":30,"best":[{"score":)"), 0, 0,
         "not a records file"},
        {"not JSON", Bytes("records!"), 0, 0, "not a records file"},
        {"a list", Bytes("[1,2]"), 0, 0, "not a records file"},
        {"binary", Bytes(std::string("{\0\xff\"best\"", 9)), 0, 0, "not a records file"},
        {"UTF-16", Bytes(Utf16(good)), 0, 0, "not a records file"},
        {"a version of the wrong kind", Bytes(R"({"version":"1","played":2,"total":30,"best":[]})"), 0, 0,
         "no version"},
        {"a newer version", Bytes(R"({"version":2,"played":2,"total":30,"best":[],"seasons":[1]})"), 0, 0,
         "written in version 2 of the format"},
        {"version 0", Bytes(R"({"version":0,"played":2,"total":30,"best":[]})"), 0, 0, "no version"},
        {"a counter of the wrong kind", Bytes(R"({"version":1,"played":"2","total":30,"best":[]})"), 0, 0,
         "a counter"},
        {"a negative counter", Bytes(R"({"version":1,"played":-4,"total":30,"best":[]})"), 0, 0, "a counter"},
        {"NaN", Bytes(R"({"version":1,"played":NaN,"total":30,"best":[]})"), 0, 0, "not a records file"},
        {"1e309", Bytes(R"({"version":1,"played":1e309,"total":30,"best":[]})"), 0, 0, "not a records file"},
        {"2^64", Bytes(R"({"version":1,"played":18446744073709551616,"total":30,"best":[]})"), 0, 0,
         "a counter"},
        {"a float", Bytes(R"({"version":1,"played":2.5,"total":30,"best":[]})"), 0, 0, "a counter"},
        {"no best rounds", Bytes(R"({"version":1,"played":2,"total":30,"best":{}})"), 0, 0, "no list"},
        {"over 4 KB", Bytes(Many(10) + std::string(5000, ' ')), 0, 0, "larger than 4096 bytes"},
        {"bad rounds among good ones",
         Bytes(R"({"version":1,"played":9,"total":99,"best":[{"score":-1,"date":1,"combo":1,"bombs":1},)"
               R"({"score":5,"date":1,"combo":1},{"score":4294967296,"date":1,"combo":1,"bombs":1},)"
               R"({"score":7,"date":99999999999999,"combo":1,"bombs":1},"x",)"
               R"({"score":8,"date":2,"combo":3,"bombs":4}]})"),
         1, 9, "a round that cannot be read"},
        {"more than ten rounds", Bytes(Many(40)), 10, 10, "more than 10 rounds"},
        {"more unknown keys than are kept",
         Bytes(
             R"({"version":1,"played":2,"total":30,"best":[{"score":8,"date":2,"combo":3,"bombs":4}],"x":")" +
             std::string(3000, 'x') + "\"}"),
         1, 2, "more keys this version does not know"},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, 0, 0,
         "a pipe, not a file"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, 0, 0,
         "a folder, not a file"},
        {"a link to nothing", [](const std::string& path) { fs::create_symlink(path + ".gone", path); }, 0, 0,
         "a link to nothing"},
        {"a link loop", [](const std::string& path) { fs::create_symlink(path, path); }, 0, 0,
         "Too many levels of symbolic links"},
        {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, 0, 0,
         "a device, not a file"},
    };
    if (geteuid() != 0)  // root reads it all the same
        cases.push_back({"unreadable",
                         [](const std::string& path) {
                             std::ofstream(path) << R"({"version":1,"played":2,"total":30,"best":[]})";
                             chmod(path.c_str(), 0);
                         },
                         0, 0, "Permission denied"});
    Log::SetCapture(true);
    Trace::SetCapture(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTempDir(dir);
        fs::create_directories(dir);
        const std::string path = RecordBook::Path(), aside = path + ".rejected-1";
        c.make(path);
        const auto before = fs::symlink_status(path).type();
        const std::string bytes = before == fs::file_type::regular ? ReadBytes(path) : std::string();
        Log::SetCapture(true);
        Trace::SetCapture(false);
        Trace::SetCapture(true);
        book.Reset();
        book.Load();
        EXPECT_EQ(book.Count(), c.kept);
        EXPECT_EQ(book.RoundsPlayed(), c.played);
        ASSERT_EQ(Log::captured().size(), 1u);
        EXPECT_NE(Log::captured()[0].find("was rejected (" + std::string(c.why)), std::string::npos)
            << Log::captured()[0];
        EXPECT_NE(Log::captured()[0].find("it is kept as " + aside), std::string::npos) << Log::captured()[0];
        ASSERT_EQ(Trace::captured().size(), 1u);
        EXPECT_NE(Trace::captured()[0].find(R"("event":"records_rejected")"), std::string::npos);
        EXPECT_NE(Trace::captured()[0].find(R"("moved":true)"), std::string::npos) << Trace::captured()[0];

        // Kept as it was (a link is moved itself, never what it points to).
        EXPECT_EQ(fs::symlink_status(aside).type(), before);
        if (!bytes.empty()) {
            EXPECT_EQ(ReadBytes(aside), bytes);
        }
        ASSERT_TRUE(book.AddRound(RoundRecord{10, 5, 1, 0}));
        EXPECT_EQ(fs::symlink_status(aside).type(), before) << "the next round leaves it alone";
        if (!bytes.empty()) {
            EXPECT_EQ(ReadBytes(aside), bytes);
        }
        RecordBook again;
        again.Load();
        EXPECT_EQ(again.RoundsPlayed(), c.played + 1);
        EXPECT_EQ(again.ToJson(), book.ToJson());
        chmod(aside.c_str(), 0600);
    }
}

// Where the rejected file cannot be moved (here its new name would be longer than a path may be, which
// holds as root too), it is left as it is and never written over; the rounds wait for the next write.
TEST_F(RecordBookTest, AFileThatCannotBeMovedIsLeftAloneAndTheRoundsWait) {
    std::string deep = dir;
    while (deep.size() < 4075)
        deep += "/" + std::string(std::min<std::size_t>(200, 4075 - deep.size() - 1), 'd');
    ASSERT_TRUE(fs::create_directories(deep));
    Application::SetPersistentDataPath(deep);
    ASSERT_EQ(RecordBook::Path().size(), deep.size() + 13);
    std::ofstream(RecordBook::Path()) << "records!";
    Log::SetCapture(true);
    Trace::SetCapture(true);
    book.Load();
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_NE(Log::captured()[0].find("cannot be moved aside (File name too long)"), std::string::npos)
        << Log::captured()[0];
    EXPECT_NE(Trace::captured().back().find(R"("moved":false)"), std::string::npos);
    EXPECT_FALSE(book.AddRound(RoundRecord{10, 5, 1, 0}));
    EXPECT_EQ(ReadBytes(RecordBook::Path()), "records!");
    EXPECT_EQ(book.RoundsPlayed(), 1) << "the round still counts for this run";
    EXPECT_EQ(book.RoundsWaiting(), 1);
    EXPECT_NE(Log::captured().back().find("not written over"), std::string::npos) << Log::captured().back();
    Trace::SetCapture(false);
}

// Keys this version does not know, at the top and in a round, stay as they were through every write.
TEST_F(RecordBookTest, KeysItDoesNotKnowAreKept) {
    Write(
        R"({"version":1,"played":2,"total":30,"best":[{"score":20,"date":2,"combo":3,"bombs":4,"mode":"zen"}],)"
        R"("season":{"n":3,"tags":["a","b"]}})");
    book.Load();
    ASSERT_TRUE(book.AddRound(RoundRecord{25, 9, 1, 0}));
    ASSERT_TRUE(book.AddRound(RoundRecord{5, 10, 1, 0}));
    EXPECT_EQ(
        ReadBytes(RecordBook::Path()),
        R"({"version":1,"played":4,"total":60,"best":[{"score":25,"date":9,"combo":1,"bombs":0},)"
        R"({"score":20,"date":2,"combo":3,"bombs":4,"mode":"zen"},{"score":5,"date":10,"combo":1,"bombs":0}],)"
        R"("season":{"n":3,"tags":["a","b"]}})"
        "\n");
}

// Two games sharing the folder: each write adds its own rounds to what the other wrote, so the counters
// add up and the best rounds are those of both; a round that could not be written goes with the next.
TEST_F(RecordBookTest, GamesSharingTheFileAddUpAndARoundThatFailedGoesWithTheNext) {
    RecordBook a, b;
    a.Load();
    b.Load();
    int64_t total = 0;
    std::vector<int> scores;
    for (int i = 0; i < 12; ++i) {
        const int score = (i * 37) % 100 * 10;
        ASSERT_TRUE((i % 3 == 0 ? b : a).AddRound(RoundRecord{score, i, 0, 0}));
        total += score;
        scores.push_back(score);
    }
    // A full disk for one of a's rounds: it stays waiting and goes with a's next write.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    none.rlim_cur = 10;
    setrlimit(RLIMIT_FSIZE, &none);
    Log::SetCapture(true);
    const bool written = a.AddRound(RoundRecord{999, 50, 0, 0});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_EQ(a.RoundsWaiting(), 1);
    ASSERT_TRUE(b.AddRound(RoundRecord{1, 51, 0, 0}));
    ASSERT_TRUE(a.AddRound(RoundRecord{2, 52, 0, 0}));
    EXPECT_EQ(a.RoundsWaiting(), 0);
    total += 999 + 1 + 2;
    scores.insert(scores.end(), {999, 1, 2});

    RecordBook file;
    file.Load();
    EXPECT_EQ(file.RoundsPlayed(), 15);
    EXPECT_EQ(file.TotalScore(), total);
    std::sort(scores.rbegin(), scores.rend());
    ASSERT_EQ(file.Count(), RecordBook::MaxBest);
    for (int i = 0; i < RecordBook::MaxBest; ++i)
        EXPECT_EQ(file.Best(i).score, scores[static_cast<std::size_t>(i)]);
    EXPECT_EQ(a.ToJson(), file.ToJson()) << "the last writer shows what the file holds";
}

// A best score saved without its round reaching the records (killed between the two writes) is counted
// as a round at the next start; a best the records already hold is not counted twice.
TEST_F(RecordBookTest, ABestSavedWithoutItsRoundIsFoldedIn) {
    ASSERT_TRUE(book.AddRound(RoundRecord{300, 5, 2, 1}));
    Log::SetCapture(true);
    Trace::SetCapture(true);
    EXPECT_FALSE(book.FoldBest(300, 7));
    EXPECT_FALSE(book.FoldBest(0, 7));
    EXPECT_TRUE(Log::captured().empty());
    EXPECT_TRUE(book.FoldBest(4890, 77));
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_NE(Log::captured()[0].find("best score 4890 was saved but missing from the records"),
              std::string::npos);
    EXPECT_NE(Trace::captured().back().find(R"("folded":true)"), std::string::npos);
    RecordBook again;
    again.Load();
    EXPECT_EQ(again.RoundsPlayed(), 2);
    EXPECT_EQ(again.TotalScore(), 5190);
    EXPECT_EQ(again.Best(0), (RoundRecord{4890, 77, 0, 0}));
    EXPECT_FALSE(again.FoldBest(4890, 78)) << "once";
    Trace::SetCapture(false);
}

TEST_F(RecordBookTest, DatesComeFromTheClockAndShowAsDays) {
    RecordBook::SetClock([] { return int64_t{86400} * 365; });
    EXPECT_EQ(RecordBook::Now(), 31536000);
    // Midnight UTC is still the previous day in zones west of it, so the zone is fixed before
    // dates are formatted. tzset makes the C library take up the new TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(RecordBook::FormatDate(31536000), "1971-01-01");
    // -5 is treated as 0. Unclamped it would fall on 1969-12-31.
    EXPECT_EQ(RecordBook::FormatDate(-5), "1970-01-01") << "out of range dates are clamped, not misread";
}

// Pictures of the records made headless show a day they are told (the screenshots tool tells one); a
// played window, or a day that is no number, dates by the real clock.
TEST_F(RecordBookTest, AHeadlessRunDatesItsRoundsBySourceDateEpoch) {
    const struct Case {
        bool headless;
        const char* epoch;
        bool fixed;
    } cases[] = {{true, "1798113600", true},
                 {true, "0", true},
                 {false, "1798113600", false},
                 {true, "12x", false},
                 {true, "-5", false},
                 {true, "", false},
                 {true, "99999999999999999999", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.headless ? "headless " : "window ") + c.epoch);
        Application::SetHeadless(c.headless);
        setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
        const int64_t before = static_cast<int64_t>(std::time(nullptr));
        const int64_t now = RecordBook::Now();
        if (c.fixed)
            EXPECT_EQ(now, std::stoll(c.epoch));
        else
            EXPECT_GE(now, before);
    }
    unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
