// The rate-prompt stand-in's own rule for when its prompt may show, and its counter kept across runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/RatePrompt.h"
#include "platform/app/Application.h"
#include "support/TempDir.h"

namespace {

class RatePromptRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("lb_rate_");
        ASSERT_FALSE(dir.empty());
        Application::SetPersistentDataPath(dir);
        RatePrompt::Instance().Reset();
    }
    void TearDown() override {
        RatePrompt::Instance().Reset();
        RemoveTempDir(dir);
    }
    static void Events(int n) {
        for (int i = 0; i < n; ++i) RatePrompt::Instance().IncrementCustomEventCount();
    }
    std::string dir;
};

TEST_F(RatePromptRuleTest, ShowsAfterEnoughEventsAndNotAgainTooSoon) {
    RatePrompt& p = RatePrompt::Instance();
    const RatePrompt::Texts texts{"Rate my App", "m", "r", "l", "n"};
    Events(RatePrompt::MinEvents - 1);
    EXPECT_FALSE(p.Show(texts)) << "too few events";
    Events(1);
    EXPECT_TRUE(p.Show(texts));
    EXPECT_EQ(p.LastTexts().title, "Rate my App");
    p.Answered(RatePrompt::Answer::Later);
    Events(RatePrompt::RemindAfterEvents - 1);
    EXPECT_FALSE(p.ShouldShow()) << "asked again too soon";
    Events(1);
    EXPECT_TRUE(p.ShouldShow());
}

// What each answer leaves for the rounds after it, in this run and the next.
TEST_F(RatePromptRuleTest, RatingAndRefusingEndThePromptForGoodAndLaterDoesNot) {
    struct Case {
        const char* name;
        RatePrompt::Answer answer;
        bool asksAgain;
    } cases[] = {
        {"rate it now", RatePrompt::Answer::Rated, false},
        {"no, thanks", RatePrompt::Answer::Refused, false},
        {"remind me later", RatePrompt::Answer::Later, true},
    };
    const RatePrompt::Texts texts{"Rate my App", "m", "r", "l", "n"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RatePrompt& p = RatePrompt::Instance();
        p.Reset();
        Events(RatePrompt::MinEvents);
        ASSERT_TRUE(p.Show(texts));
        p.Answered(c.answer);
        Events(RatePrompt::RemindAfterEvents);
        EXPECT_EQ(p.ShouldShow(), c.asksAgain);
        p.Reset();  // a new run reads the file again
        p.Load();
        EXPECT_EQ(p.LastAnswer(), c.answer);
        EXPECT_EQ(p.ShouldShow(), c.asksAgain);
    }
}

TEST_F(RatePromptRuleTest, CounterAndAnswerSurviveARestart) {
    RatePrompt& p = RatePrompt::Instance();
    Events(3);
    p.Answered(RatePrompt::Answer::Rated);
    p.Reset();  // what a new run starts from, before it reads the file
    p.Load();
    EXPECT_EQ(p.CustomEventCount(), 3);
    EXPECT_EQ(p.LastAnswer(), RatePrompt::Answer::Rated);
    EXPECT_FALSE(p.ShouldShow());
}

TEST_F(RatePromptRuleTest, OnlyAWellFormedRecordIsRead) {
    struct Case {
        const char* name;
        std::string content;
        int32_t events;
        RatePrompt::Answer answer;
    } cases[] = {
        {"cut short", "{\"events\": 7, \"answer\": 1", 0, RatePrompt::Answer::None},
        {"negative count and unknown answer", "{\"events\": -5, \"answer\": 9}", 0, RatePrompt::Answer::None},
        {"count beyond the counter's range", "{\"events\": 99999999999, \"answer\": 1}", 0,
         RatePrompt::Answer::Rated},
        {"not a record", "[1, 2, 3]", 0, RatePrompt::Answer::None},
        {"far too large", "{\"events\": 4, \"pad\": \"" + std::string(100000, 'x') + "\"}", 0,
         RatePrompt::Answer::None},
        {"good record", "{\"events\": 4, \"askedAt\": -1, \"answer\": 2}", 4, RatePrompt::Answer::Later},
    };
    RatePrompt& p = RatePrompt::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir + "/" + RatePrompt::FileName, std::ios::trunc) << c.content;
        p.Load();
        EXPECT_EQ(p.CustomEventCount(), c.events);
        EXPECT_EQ(p.LastAnswer(), c.answer);
    }
    // A counter read at its top keeps counting without wrapping round.
    std::ofstream(dir + "/" + RatePrompt::FileName, std::ios::trunc) << "{\"events\": 2147483647}";
    p.Load();
    Events(1);
    EXPECT_EQ(p.CustomEventCount(), 2147483647);
}

// A crash or a full disk in the middle of writing must not lose the answers: the file is replaced whole,
// so a reader holding the old file still sees the whole old record.
TEST_F(RatePromptRuleTest, WritingReplacesTheFileWhole) {
    RatePrompt& p = RatePrompt::Instance();
    Events(1);
    const std::string path = dir + "/" + RatePrompt::FileName;
    const std::string held = dir + "/held.json";
    std::filesystem::create_hard_link(path, held);
    auto read = [](const std::string& f) {
        std::ifstream in(f);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = read(held);
    p.Answered(RatePrompt::Answer::Rated);
    EXPECT_EQ(read(held), before) << "the old file was rewritten in place";
    EXPECT_NE(read(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    p.Reset();
    p.Load();
    EXPECT_EQ(p.LastAnswer(), RatePrompt::Answer::Rated);
}

}  // namespace
