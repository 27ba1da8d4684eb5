#pragma once
// A player's walk through the program, written as an --input script one step at a time. The waits come
// from the trace instead of from fixed frame numbers: WaitFor runs the program headless (it is
// deterministic and takes a fraction of a second) with the script so far and returns the frame at which
// the awaited line appeared after the last scripted input; the next press is put a little after it. A
// change of a caption's timing or a round's length moves the presses with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "FlowLayout.h"
#include "program/Subprocess.h"

namespace flows {

using Json = nlohmann::json;

class ScriptedWalk {
public:
    // `dir` is emptied and holds the script, the trace, the output and the data folder. A walk with a
    // `startData` folder begins every run from a copy of it (a second session of the same player).
    ScriptedWalk(std::string dir, std::vector<std::string> args, std::string startData = "")
        : _dir(std::move(dir)), _args(std::move(args)), _startData(std::move(startData)) {
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }

    // A press at `frame`, released two frames later (a press and its release need different frames).
    void Click(int frame, Point p) {
        Add(frame, "down " + At(p));
        Add(frame + 2, "up");
    }
    void Key(int frame, const std::string& name) { Add(frame, "key " + name); }
    // A word typed into the open text field.
    void Type(int frame, const std::string& word) { Add(frame, "text " + word); }
    // A key held down from `frame` until its release.
    void PressKey(int frame, const std::string& name) { Add(frame, "press " + name); }
    void ReleaseKey(int frame, const std::string& name) { Add(frame, "release " + name); }

    // The frame of the first trace line, from the frame of the last scripted input on (what that input
    // caused is written in its own frame), with this event and these fields; -1 when it did not come
    // within `budget` frames (the failure names what was awaited).
    int WaitFor(const std::string& event, const Json& fields = Json::object(), int budget = 4000) {
        Run(_last + budget);
        for (const Json& line : Trace())
            if (line.value("frame", 0) >= _last && Matches(line, event, fields))
                return line.value("frame", 0);
        ADD_FAILURE() << "no '" << event << "' " << fields.dump() << " within " << budget
                      << " frames after frame " << _last << "\n"
                      << sub::Read(_dir + "/out.txt");
        return -1;
    }

    // Runs the whole script, at most to frame `lastFrame`, and returns the exit status.
    int Finish(int lastFrame) { return Run(lastFrame); }

    std::vector<Json> Trace() const {
        std::vector<Json> out;
        for (const auto& line : sub::Lines(_dir + "/trace.jsonl"))
            out.push_back(Json::parse(line, nullptr, false));
        return out;
    }
    std::vector<Json> Trace(const std::string& event, const Json& fields = Json::object()) const {
        std::vector<Json> out;
        for (const Json& line : Trace())
            if (Matches(line, event, fields)) out.push_back(line);
        return out;
    }
    std::string dataDir() const { return _dir + "/data"; }
    std::string output() const { return sub::Read(_dir + "/out.txt"); }
    int lastInputFrame() const { return _last; }

    // How many runs so far ended with a round whose log replayed to its result.
    int verified() const { return _verified; }

private:
    static bool Matches(const Json& line, const std::string& event, const Json& fields) {
        if (!line.is_object() || line.value("event", "") != event) return false;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (!line.contains(it.key()) || line[it.key()] != it.value()) return false;
        return true;
    }
    static std::string At(Point p) {
        std::ostringstream s;
        s.precision(6);
        s << std::fixed << p.x << ' ' << p.y;
        return s.str();
    }
    void Add(int frame, const std::string& event) {
        _script << frame << ' ' << event << '\n';
        if (frame > _last) _last = frame;
    }
    int Run(int frames) {
        namespace fs = std::filesystem;
        fs::remove_all(dataDir());
        if (!_startData.empty()) fs::copy(_startData, dataDir(), fs::copy_options::recursive);
        std::ofstream(_dir + "/script.txt") << _script.str();
        fs::remove(_dir + "/round.log");
        std::vector<std::string> args = {
            LB_PROGRAM, "--headless",           "--data-dir",  dataDir(),
            "--input",  _dir + "/script.txt",   "--trace",     _dir + "/trace.jsonl",
            "--frames", std::to_string(frames), "--round-log", _dir + "/round.log"};
        args.insert(args.end(), _args.begin(), _args.end());
        const int code = sub::Run(args, _dir + "/out.txt", 60.0);
        if (code == 0) CheckLastRoundReplays();
        return code;
    }

    // The log of the walk's last finished round, replayed with --verify, gives what the game reported for
    // that round: its result's score, its best combo and its bombs.
    void CheckLastRoundReplays() {
        if (!std::filesystem::exists(_dir + "/round.log")) return;
        // The counts as they stood at the last result: a walk may go on into another round after it.
        int score = -1, bestCombo = 0, bombs = 0, resultCombo = -1, resultBombs = -1;
        for (const std::string& line : sub::Lines(_dir + "/trace.jsonl")) {
            const Json j = Json::parse(line, nullptr, false);
            if (!j.is_object()) continue;
            const std::string event = j.value("event", "");
            if (event == "board" && j.value("reason", "") == "setup") bestCombo = bombs = 0;
            if (event == "result") {
                score = j.value("score", -1);
                resultCombo = bestCombo;
                resultBombs = bombs;
            }
            if (event != "report") continue;
            if (j.value("name", "") == "OnUpdateCombo") bestCombo = std::max(bestCombo, j.value("combo", 0));
            if (j.value("name", "") == "OnFinishCombo") bombs += j.value("burst", 0);
        }
        ASSERT_EQ(sub::Run({LB_PROGRAM, "--verify", _dir + "/round.log"}, _dir + "/verify.txt", 30.0), 0)
            << sub::Read(_dir + "/verify.txt");
        const Json outcome = Json::parse(sub::Read(_dir + "/verify.txt"), nullptr, false);
        ASSERT_TRUE(outcome.is_object()) << sub::Read(_dir + "/verify.txt");
        EXPECT_EQ(outcome.value("score", -2), score);
        EXPECT_EQ(outcome.value("bestCombo", -2), resultCombo);
        EXPECT_EQ(outcome.value("bombs", -2), resultBombs);
        ++_verified;
    }

    std::string _dir;
    std::vector<std::string> _args;
    std::string _startData;
    std::ostringstream _script;
    int _last = 0;
    int _verified = 0;
};

}  // namespace flows
