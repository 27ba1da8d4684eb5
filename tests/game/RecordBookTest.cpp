// The local records: the ten best rounds in order, every round counted, a file that never grows past its
// bound however many rounds are played, and a hostile or broken file that leaves a usable book.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "game/RecordBook.h"
#include "platform/app/Application.h"
#include "platform/io/Files.h"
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
        RecordBook::SetClock(nullptr);
        Application::Reset();
        RemoveTempDir(dir);
    }
    void Write(const std::string& bytes) { std::ofstream(RecordBook::Path(), std::ios::binary) << bytes; }
    std::string dir;
    RecordBook book;
};

TEST_F(RecordBookTest, KeepsTheTenBestInOrderWithTiesBelowAndCountsEveryRound) {
    const int scores[] = {500, 900, 100, 900, 0, 700, 300, 800, 200, 600, 400, 1000, 50};
    int64_t total = 0;
    for (int i = 0; i < static_cast<int>(std::size(scores)); ++i) {
        ASSERT_TRUE(book.AddRound(RoundRecord{scores[i], 1000 + i, i, i * 2}));
        total += scores[i];
    }
    EXPECT_EQ(book.RoundsPlayed(), 13);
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
        largest = std::max(largest, std::filesystem::file_size(RecordBook::Path()));
    }
    EXPECT_LE(largest, RecordBook::MaxFileSize);
    EXPECT_EQ(book.RoundsPlayed(), 120);
    EXPECT_EQ(book.Count(), RecordBook::MaxBest);

    // Counters at their largest stop there rather than wrap round.
    Write(R"({"version":1,"played":9223372036854775807,"total":9223372036854775807,"best":[]})");
    book.Load();
    book.AddRound(RoundRecord{2147483647, 1, 1, 1});
    EXPECT_EQ(book.RoundsPlayed(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(book.TotalScore(), std::numeric_limits<int64_t>::max());
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(Files::IsTemporaryOf(e.path().filename().string(), RecordBook::FileName))
            << "a temporary was left: " << e.path();
}

struct HostileCase {
    const char* name;
    std::string content;
    int kept;
    int64_t played;
};

class RecordBookFileTest : public RecordBookTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(RecordBookFileTest, ABrokenFileLeavesAUsableBook) {
    Write(GetParam().content);
    book.Load();
    EXPECT_EQ(book.Count(), GetParam().kept);
    EXPECT_EQ(book.RoundsPlayed(), GetParam().played);
    for (int i = 1; i < book.Count(); ++i) EXPECT_GE(book.Best(i - 1).score, book.Best(i).score);
    // The next round replaces whatever was there with a book that reads back.
    ASSERT_TRUE(book.AddRound(RoundRecord{10, 5, 1, 0}));
    RecordBook again;
    again.Load();
    EXPECT_EQ(again.RoundsPlayed(), GetParam().played + 1);
    EXPECT_EQ(again.ToJson(), book.ToJson());
}

std::string Many(int n) {
    std::string best;
    for (int i = 0; i < n; ++i)
        best += (i ? "," : "") + std::string(R"({"score":)") + std::to_string(i * 10) +
                R"(,"date":1,"combo":1,"bombs":0})";
    return R"({"version":1,"played":3,"total":5,"best":[)" + best + "]}";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecordBookFileTest,
    ::testing::Values(
        HostileCase{"Missing", "", 0, 0}, HostileCase{"NotJson", "records!", 0, 0},
        HostileCase{"Truncated", R"({"version":1,"played":2,"total":30,"best":[{"score":)", 0, 0},
        HostileCase{"WrongKinds", R"({"version":"1","played":2,"total":30,"best":[]})", 0, 0},
        HostileCase{"NegativeCounter", R"({"version":1,"played":-4,"total":30,"best":[]})", 0, 0},
        HostileCase{"BadRoundsDropped",
                    R"({"version":1,"played":9,"total":99,"best":[{"score":-1,"date":1,"combo":1,"bombs":1},)"
                    R"({"score":5,"date":1,"combo":1},{"score":4294967296,"date":1,"combo":1,"bombs":1},)"
                    R"({"score":7,"date":99999999999999,"combo":1,"bombs":1},"x",)"
                    R"({"score":8,"date":2,"combo":3,"bombs":4}]})",
                    1, 9},
        HostileCase{"MoreThanTenKeepsTheBestAndCountsThem", Many(40), 10, 10},
        HostileCase{"RoundsOfNoPointsAreNotListed",
                    R"({"version":1,"played":3,"total":5,"best":[{"score":0,"date":1,"combo":0,"bombs":0},)"
                    R"({"score":5,"date":2,"combo":1,"bombs":0},{"score":0,"date":3,"combo":0,"bombs":0}]})",
                    1, 3},
        HostileCase{"TooLarge", Many(10) + std::string(5000, ' '), 0, 0},
        HostileCase{"Binary", std::string("{\0\xff\"best\"", 9), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordBookTest, AFolderAtThePathIsNotAFileAndNothingIsLost) {
    std::filesystem::create_directory(RecordBook::Path());
    book.Load();
    EXPECT_EQ(book.Count(), 0);
    EXPECT_FALSE(book.AddRound(RoundRecord{10, 5, 1, 0})) << "cannot replace a folder";
    EXPECT_EQ(book.RoundsPlayed(), 1) << "the round still counts for this run";
}

TEST_F(RecordBookTest, DatesComeFromTheClockAndShowAsDays) {
    RecordBook::SetClock([] { return int64_t{86400} * 365; });
    EXPECT_EQ(RecordBook::Now(), 31536000);
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(RecordBook::FormatDate(31536000), "1971-01-01");
    EXPECT_EQ(RecordBook::FormatDate(-5), "1970-01-01") << "out of range dates are clamped, not misread";
}

}  // namespace
