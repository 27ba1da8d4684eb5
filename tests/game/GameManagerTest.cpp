// When the full-screen ad becomes due: the clear points of rounds in a row, from a fresh run.
#include <gtest/gtest.h>

#include <vector>

#include "game/GameManager.h"

namespace {

struct Round {
    int score;
    bool newBest;
    bool due;  // IsInterstitial after this round
};

struct Case {
    const char* name;
    std::vector<Round> rounds;
};

class ClearPointsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { GameManager::Instance().Reset(); }
    void TearDown() override { GameManager::Instance().Reset(); }
};

TEST_P(ClearPointsTest, DueAtTheRoundThatBringsThePointsPastTwo) {
    GameManager& gm = GameManager::Instance();
    const auto& rounds = GetParam().rounds;
    for (size_t i = 0; i < rounds.size(); ++i) {
        gm.ClearGame(rounds[i].score, rounds[i].newBest);
        EXPECT_EQ(gm.IsInterstitial(), rounds[i].due) << "round " << i + 1;
        EXPECT_EQ(gm.ClearCount(), static_cast<int>(i + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, ClearPointsTest,
    ::testing::Values(
        Case{"ThreePlainRounds", {{4999, false, false}, {4999, false, false}, {4999, false, true}}},
        Case{"TenThousandAtOnce", {{10000, false, true}}},
        Case{"FiveThousandThenHundred", {{5000, false, false}, {100, false, true}}},
        Case{"NewBestOfFiveThousand", {{5000, true, true}}},
        Case{"FirstRoundOnFreshInstall", {{1, true, false}, {1, false, true}}},
        // Points are spent when the ad becomes due, so counting starts again from nothing.
        Case{"SpentThenCountedAgain",
             {{10000, false, true}, {4999, false, false}, {4999, false, false}, {0, false, true}}},
        Case{"NineThousandNineHundredNinetyNineIsTwoPoints", {{9999, false, false}, {0, false, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
