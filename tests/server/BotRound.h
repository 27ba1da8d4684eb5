#pragma once
// Real rounds for the server's tests: the game's bot plays a seeded round headless and writes its log,
// and the game's own --verify says what that round scored.
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "program/Subprocess.h"
#include "support/TempDir.h"

struct BotRound {
    std::string log;  // binary
    int score = 0, bestCombo = 0, bombs = 0, steps = 0;

    nlohmann::json Claim(const std::string& ticket, const std::string& base64Log) const {
        return {{"ticket", ticket},
                {"log", base64Log},
                {"score", score},
                {"bestCombo", bestCombo},
                {"bombs", bombs}};
    }

    // One round of `seed`, played once per test program.
    static const BotRound& Play(uint32_t seed) {
        static std::map<uint32_t, BotRound> made;
        auto it = made.find(seed);
        if (it != made.end()) return it->second;
        std::string dir = MakeTempDir("lb-bot-");
        BotRound r;
        int status =
            sub::Run({LB_PROGRAM, "--headless", "--scene", "Game", "--bot", "--round-seed",
                      std::to_string(seed), "--round-log", dir + "/round.log", "--data-dir", dir + "/data"},
                     dir + "/play.out", 60);
        r.log = sub::Read(dir + "/round.log");
        if (status == 0 && !r.log.empty() &&
            sub::Run({LB_PROGRAM, "--verify", dir + "/round.log"}, dir + "/verify.out", 30) == 0) {
            auto lines = sub::Lines(dir + "/verify.out");
            auto j = nlohmann::json::parse(lines.empty() ? "" : lines.back(), nullptr, false);
            if (j.is_object()) {
                r.score = j.value("score", 0);
                r.bestCombo = j.value("bestCombo", 0);
                r.bombs = j.value("bombs", 0);
                r.steps = j.value("steps", 0);
            }
        }
        RemoveTempDir(dir);
        return made.emplace(seed, r).first->second;
    }
};
