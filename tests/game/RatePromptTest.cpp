// The rate-prompt stand-in's own rule for when its prompt may show, and its counter kept across runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/RatePrompt.h"
#include "platform/Application.h"

namespace {

class RatePromptRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lb_rate_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Application::SetPersistentDataPath(dir);
        RatePrompt::Instance().Reset();
    }
    void TearDown() override {
        RatePrompt::Instance().Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void Events(int n) {
        for (int i = 0; i < n; ++i) RatePrompt::Instance().IncrementCustomEventCount();
    }
    std::string dir;
};

TEST_F(RatePromptRuleTest, ShowsAfterEnoughEventsAndNotAgainTooSoonOrAfterAnAnswer) {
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
    p.Answered(RatePrompt::Answer::Refused);
    Events(10);
    EXPECT_FALSE(p.ShouldShow()) << "a refusal is final";
}

TEST_F(RatePromptRuleTest, CounterAndAnswerSurviveARestartAndABrokenFileStartsAfresh) {
    RatePrompt& p = RatePrompt::Instance();
    Events(3);
    p.Answered(RatePrompt::Answer::Rated);
    p.Reset();  // what a new run starts from, before it reads the file
    p.Load();
    EXPECT_EQ(p.CustomEventCount(), 3);
    EXPECT_EQ(p.LastAnswer(), RatePrompt::Answer::Rated);
    EXPECT_FALSE(p.ShouldShow());

    std::ofstream(dir + "/" + RatePrompt::FileName, std::ios::trunc) << "{\"events\": -5, \"answer\": 9";
    p.Load();
    EXPECT_EQ(p.CustomEventCount(), 0);
    EXPECT_EQ(p.LastAnswer(), RatePrompt::Answer::None);
}

}  // namespace
