// Four games sharing one data folder for 200 rounds each (50 under the sanitizers), every round a program
// of its own that reads the folder at start and writes it at the end, with three others doing the same at
// any moment: played is the number of rounds, the best the highest result, the ten best the ten best of
// all, and no round is lost. LB_SHARED_ROUNDS changes the rounds per game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "program/SharedFolderCheck.h"
#include "program/Subprocess.h"
#include "support/TempDir.h"

namespace {

TEST(SharedFolderSoak, FourGamesTakingTurnsForTwoHundredRoundsEach) {
#if defined(LB_SANITIZED)
    int perGame = 50;
#else
    int perGame = 200;
#endif
    if (const char* v = std::getenv("LB_SHARED_ROUNDS"); v && *v) perGame = std::atoi(v);
    const std::string dir = MakeTempDir("lb_shared_soak_");
    ASSERT_FALSE(dir.empty());
    const std::string data = dir + "/data";
    constexpr int kGames = 4;
    std::vector<std::vector<std::string>> lines(kGames);
    std::vector<int> failures(kGames, 0);
    std::vector<std::string> firstFailure(kGames);
    std::vector<std::thread> games;
    for (int g = 0; g < kGames; ++g)
        games.emplace_back([&, g] {
            const std::string err = dir + "/err" + std::to_string(g) + ".txt";
            for (int i = 0; i < perGame; ++i) {
                // A headless bot run without a frame limit plays one round and ends at its result.
                const int code = sub::RunKeeping(
                    {LB_PROGRAM, "--headless", "--scene", "Game", "--bot", "--seed",
                     std::to_string(1000 * (g + 1) + i), "--data-dir", data, "--trace", "/dev/stdout"},
                    err, R"("event":"records")", lines[g]);
                if (code != 0 && failures[g]++ == 0) firstFailure[g] = sub::Read(err);
            }
        });
    for (auto& t : games) t.join();
    std::vector<shared::Round> rounds;
    for (int g = 0; g < kGames; ++g) {
        EXPECT_EQ(failures[g], 0) << firstFailure[g];
        auto own = shared::RoundsOf(lines[g]);
        EXPECT_EQ(own.size(), static_cast<std::size_t>(perGame)) << "game " << g;
        rounds.insert(rounds.end(), own.begin(), own.end());
    }
    EXPECT_EQ(rounds.size(), static_cast<std::size_t>(kGames * perGame));
    shared::ExpectFolderHolds(data, rounds);
    if (!::testing::Test::HasFailure()) RemoveTempDir(dir);
}

}  // namespace
