#pragma once
// What games sharing one data folder must leave in it, checked against the rounds they report in their
// traces ("records" lines): every round counted once, the total their sum, the save's best the highest of
// them, the ten best rounds the ten best of all, nothing rejected and no temporary left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "Subprocess.h"
#include "game/RecordBook.h"
#include "platform/io/DataLock.h"
#include "platform/io/Files.h"
#include "platform/io/Settings.h"
#include "services/SaveData.h"

namespace shared {

struct Round {
    int score = 0, combo = 0, bombs = 0;
    bool operator==(const Round&) const = default;
    bool operator<(const Round& o) const {
        return std::tie(o.score, combo, bombs) < std::tie(score, o.combo, o.bombs);
    }
};

// The rounds of "records" lines; each must say it was written.
inline std::vector<Round> RoundsOf(const std::vector<std::string>& recordsLines) {
    std::vector<Round> rounds;
    for (const auto& line : recordsLines) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || j.value("event", "") != "records") continue;
        EXPECT_TRUE(j.value("written", false)) << line;
        rounds.push_back({j.value("score", -1), j.value("bestCombo", -1), j.value("bombs", -1)});
    }
    return rounds;
}

inline void ExpectFolderHolds(const std::string& data, std::vector<Round> rounds) {
    ASSERT_FALSE(rounds.empty());
    const auto book = nlohmann::json::parse(sub::Read(data + "/records.json"), nullptr, false);
    ASSERT_TRUE(book.is_object());
    int64_t total = 0;
    for (const Round& r : rounds) total += r.score;
    EXPECT_EQ(book.value("played", int64_t{-1}), static_cast<int64_t>(rounds.size())) << "no round lost";
    EXPECT_EQ(book.value("total", int64_t{-1}), total);

    // The ten best: the same scores in the same order; each kept round is one that was played.
    std::sort(rounds.begin(), rounds.end());
    const auto& best = book["best"];
    ASSERT_EQ(best.size(), std::min<std::size_t>(10, rounds.size()));
    for (std::size_t i = 0; i < best.size(); ++i) {
        const Round kept{best[i].value("score", -1), best[i].value("combo", -1), best[i].value("bombs", -1)};
        EXPECT_EQ(kept.score, rounds[i].score) << "place " << i + 1;
        EXPECT_NE(std::find(rounds.begin(), rounds.end(), kept), rounds.end()) << "place " << i + 1;
    }

    Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
    const auto save = SaveData::Decode(sub::Read(data + "/savedata.json"));
    Settings::Reset();
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->highScore, rounds.front().score) << "the best is the highest result";

    for (const auto& e : std::filesystem::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == SaveData::FilePath || name == "records.json" || name == DataLock::FileName ||
                    name == "options.json" || name == "rate_prompt.json" || name == RecordBook::BestLogName)
            << "left in the folder: " << name;
    }
}

}  // namespace shared
