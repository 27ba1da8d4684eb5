// The program itself, headless, from start-up with no input: the logo, then the title after the 3 s hold and
// the 0.5 s fade, the menu shown at the end of the title's first frame, and the start-up scene loaded once,
// read back from the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
    std::vector<nlohmann::json> Of(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (const auto& j : lines)
            if (j["event"] == event) out.push_back(j);
        return out;
    }
};

ProgramRun RunProgram(const std::string& name, const std::string& args) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("lb_shell_run_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl";
    std::string cmd = std::string("'") + LB_PROGRAM + "' --headless --data-dir '" + (dir / "data").string() +
                      "' --trace '" + trace.string() + "' " + args + " > '" + (dir / "out.txt").string() +
                      "' 2>&1";
    ProgramRun run;
    run.exitCode = std::system(cmd.c_str());
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) run.lines.push_back(nlohmann::json::parse(line));
    fs::remove_all(dir);
    return run;
}

int FrameReaching(float seconds) {
    float t = 0.0f;
    int frame = 0;
    while (t < seconds) {
        t += 1.0f / 60.0f;
        ++frame;
    }
    return frame;
}

TEST(ProgramRunTest, StartUpShowsTheLogoThenTheMenu) {
    ProgramRun run = RunProgram("startup", "--frames 240");
    ASSERT_EQ(run.exitCode, 0);
    std::vector<std::string> scenes;
    int titleFrame = -1;
    for (const auto& j : run.Of("scene")) {
        scenes.push_back(j["name"]);
        if (j["name"] == "Title") titleFrame = j["frame"];
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Logo", "Initialize", "Title"}));

    auto fades = run.Of("fade");
    ASSERT_GE(fades.size(), 4u);
    const int jumpFrame = fades[2]["frame"];  // after the entry's out 0 / in 0.5
    EXPECT_EQ(fades[2]["dir"], "out");
    EXPECT_EQ(jumpFrame, FrameReaching(3.0f));
    EXPECT_GE(titleFrame, jumpFrame + 30);
    EXPECT_LE(titleFrame, jumpFrame + 31);

    auto views = run.Of("view");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]["name"], "TitleView");
    EXPECT_EQ(views[0]["shown"], true);
    EXPECT_EQ(views[0]["frame"], titleFrame + 1);
}

TEST(ProgramRunTest, StartingInAnotherSceneStillLoadsTheStartupSceneOnce) {
    ProgramRun run = RunProgram("title", "--scene Title --frames 10");
    ASSERT_EQ(run.exitCode, 0);
    std::vector<std::string> scenes;
    for (const auto& j : run.Of("scene")) scenes.push_back(j["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Title", "Initialize"}));
    EXPECT_EQ(run.Of("bgm").size(), 1u);  // the sound manager came with it
}

}  // namespace
