// Games sharing one data folder: each write merges with what the others wrote, under the folder's lock,
// so none of their rounds is lost and the best never falls. (The long form, 4 games x 200 rounds, is in
// tests/soak.)
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SharedFolderCheck.h"
#include "Subprocess.h"
#include "support/TempDir.h"

namespace {

// Four games at once, each playing about a hundred rounds, as four windows left open would.
TEST(SharedData, FourGamesPlayingAtOnceLoseNoRound) {
    const std::string dir = MakeTempDir("lb_shared_");
    ASSERT_FALSE(dir.empty());
    const std::string data = dir + "/data";
    constexpr int kGames = 4;
    std::vector<std::vector<std::string>> lines(kGames);
    std::vector<int> codes(kGames, -1);
    std::vector<std::thread> games;
    for (int g = 0; g < kGames; ++g)
        games.emplace_back([&, g] {
            codes[g] = sub::RunKeeping(
                {LB_PROGRAM, "--headless", "--scene", "Game", "--bot", "--seed", std::to_string(11 + g),
                 "--frames", "500000", "--data-dir", data, "--trace", "/dev/stdout"},
                dir + "/err" + std::to_string(g) + ".txt", R"("event":"records")", lines[g]);
        });
    for (auto& t : games) t.join();
    std::vector<shared::Round> rounds;
    for (int g = 0; g < kGames; ++g) {
        EXPECT_EQ(codes[g], 0) << sub::Read(dir + "/err" + std::to_string(g) + ".txt");
        auto own = shared::RoundsOf(lines[g]);
        EXPECT_GE(own.size(), 50u) << "game " << g;
        rounds.insert(rounds.end(), own.begin(), own.end());
    }
    shared::ExpectFolderHolds(data, rounds);
    if (!::testing::Test::HasFailure()) RemoveTempDir(dir);
}

}  // namespace
