// Makes the screenshots of docs/screenshots/ with the program itself: every screen at three phone shapes,
// the tallest one with a notch and a home bar, in English (OUTDIR/SHAPE/) and in Japanese
// (OUTDIR/SHAPE/ja/). Each screen is reached the way a player reaches it, by an
// --input script whose press points come from the laid-out controls (flows::Layout) and whose frames come
// from a first traced run, so the pictures follow the layout and the timings when either changes.
//
//   lb_screenshots PROGRAM OUTDIR [WORKDIR]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "flows/FlowLayout.h"

namespace fs = std::filesystem;

namespace {

struct Shape {
    int w, h;
    std::string safeArea;  // empty: the whole screen
    std::string Name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

std::string g_program, g_out, g_work;
std::string g_lang = "en";  // the language of the set being made

// Where one shape's pictures go in the set being made.
std::string ShotDir(const std::string& shape) {
    return g_out + "/" + shape + (g_lang == "en" ? "" : "/" + g_lang);
}

std::string At(flows::Point p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f %.0f", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

struct Run {
    Run(const Shape& s, std::string n, std::vector<std::string> a, std::string d)
        : shape(s), name(std::move(n)), args(std::move(a)), data(std::move(d)) {}
    const Shape& shape;
    std::string name;
    std::vector<std::string> args;
    std::string data;  // data folder, kept between runs of one shape
    std::vector<std::string> input;
    std::vector<std::pair<std::string, int>> shots;  // screen name, frame
    int frames = 0;

    std::string Dir() const { return g_work + "/" + g_lang + "-" + shape.Name() + "-" + name; }
    int Go() const {
        fs::create_directories(Dir());
        std::string cmd = "'" + g_program + "' --headless --mute --size " + shape.Name();
        if (!shape.safeArea.empty()) cmd += " --safe-area " + shape.safeArea;
        cmd += " --data-dir '" + data + "' --trace '" + Dir() + "/trace.jsonl'";
        bool lang = false;
        for (const auto& a : args) lang = lang || a.rfind("--lang", 0) == 0;
        if (!lang) cmd += " --lang " + g_lang;
        for (const auto& a : args) cmd += " " + a;
        if (!input.empty()) {
            std::ofstream f(Dir() + "/input.txt");
            for (const auto& line : input) f << line << "\n";
            cmd += " --input '" + Dir() + "/input.txt'";
        }
        for (const auto& [screen, frame] : shots)
            cmd += " --screenshot '" + ShotDir(shape.Name()) + "/" + screen + ".png@" +
                   std::to_string(frame) + "'";
        if (frames > 0) cmd += " --frames " + std::to_string(frames);
        cmd += " > '" + Dir() + "/out.txt' 2>&1";
        const int rc = std::system(cmd.c_str());
        if (rc != 0) std::cerr << "failed (" << rc << "): " << cmd << "\n";
        return rc;
    }
    // The frame of the first trace line holding every one of `needles`, or -1.
    int FrameOf(const std::vector<std::string>& needles, int from = 0) const {
        std::ifstream f(Dir() + "/trace.jsonl");
        for (std::string line; std::getline(f, line);) {
            bool all = true;
            for (const auto& n : needles) all = all && line.find(n) != std::string::npos;
            if (!all) continue;
            const int frame = std::atoi(line.c_str() + line.find(':') + 1);
            if (frame >= from) return frame;
        }
        return -1;
    }
};

void Shoot(const Shape& s) {
    fs::create_directories(ShotDir(s.Name()));
    const std::string data = g_work + "/" + g_lang + "-" + s.Name() + "-data";
    fs::remove_all(data);
    fs::create_directories(data);
    const auto title = flows::Layout::Of("Title", s.w, s.h, {"ButtonOption", "ButtonAbout", "ButtonRanking"});
    // The "?" keeps to the corner of the safe area, so it is read with the safe area the program runs with.
    Rect safe{};
    if (!s.safeArea.empty())
        std::sscanf(s.safeArea.c_str(), "%f,%f,%f,%f", &safe.x, &safe.y, &safe.width, &safe.height);
    const auto corner = flows::Layout::Of("Title", s.w, s.h, {"Corner/ButtonHowToPlay"}, safe);
    const auto game =
        flows::Layout::Of("Game", s.w, s.h, {"PausePanel/ButtonOption", "ResultPanel/ButtonTitle"});

    // A bot round on a fresh install: the opening, the play, the last ten seconds, the finish and a result
    // with a new record. A first run finds the frames.
    Run round{s, "round", {"--scene Game", "--seed 3", "--bot"}, data};
    round.frames = 0;  // the bot's headless run ends once the result is shown
    round.Go();
    const int ready = round.FrameOf({"\"caption\":\"Ready\"", "\"In\""});
    const int go = round.FrameOf({"\"caption\":\"Go\"", "\"In\""});
    const int play = round.FrameOf({"\"to\":\"Play\""});
    const int finish = round.FrameOf({"\"to\":\"Finish\""});
    const int result = round.FrameOf({"\"to\":\"Result\""});
    fs::remove_all(data);
    fs::create_directories(data);
    round.frames = result + 120;
    round.shots = {{"game-ready", ready + 40},          {"game-go", go + 36},
                   {"game-play", play + 240},           {"game-last-ten-seconds", finish - 200},
                   {"game-finish", finish + 20},        {"game-result-celebration", result + 20},
                   {"game-result-record", result + 100}};
    round.Go();

    // A round nobody plays, on the same install: no new record. Then back to the title, which asks for a
    // rating (the prompt's counter is set as if enough rounds had made an ad due), in Japanese.
    {
        std::ofstream f(data + "/rate_prompt.json");
        f << R"({"events":5,"askedAt":-1,"answer":0})"
          << "\n";
    }
    Run idle{s, "idle", {"--scene Game", "--seed 3", "--lang ja"}, data};
    idle.frames = 2600;
    idle.Go();
    const int idleResult = idle.FrameOf({"\"to\":\"Result\""});
    idle.input = {std::to_string(idleResult + 110) + " down " + At(game["ResultPanel/ButtonTitle"]),
                  std::to_string(idleResult + 112) + " up"};
    idle.Go();
    const int prompt = idle.FrameOf({"\"rate_prompt\"", "\"show\""});
    {
        std::ofstream f(data + "/rate_prompt.json");
        f << R"({"events":5,"askedAt":-1,"answer":0})"
          << "\n";
    }
    idle.frames = prompt + 60;
    idle.shots = {{"game-result", idleResult + 100}, {"rate-prompt-ja", prompt + 40}};
    idle.Go();
    if (prompt < 0) std::cerr << s.Name() << ": the rate prompt was not shown\n";

    // Pause and the option view over it, with the debug overlay on.
    Run pause{s, "pause", {"--scene Game", "--seed 3", "--debug-overlay"}, data};
    pause.frames = play + 200;
    pause.input = {std::to_string(play + 60) + " key backspace",
                   std::to_string(play + 120) + " down " + At(game["PausePanel/ButtonOption"]),
                   std::to_string(play + 122) + " up"};
    pause.shots = {{"game-pause", play + 100}, {"game-option", play + 170}};
    pause.Go();

    // The logo, then the title with the best score, the about view, the option view and the quit dialog.
    Run logo{s, "logo", {}, data};
    logo.frames = 60;
    logo.shots = {{"logo", 50}};
    logo.Go();

    Run menu{s, "title", {"--scene Title"}, data};
    menu.frames = 400;
    menu.input = {"60 down " + At(title["ButtonAbout"]),
                  "62 up",
                  "120 key backspace",
                  "180 down " + At(title["ButtonOption"]),
                  "182 up",
                  "240 key backspace",
                  "300 key backspace"};
    menu.shots = {{"title", 50}, {"about", 110}, {"option", 230}, {"quit-dialog", 340}};
    menu.Go();

    // How to play from the "?", and the records of the rounds above from Ranking.
    Run help{s, "help", {"--scene Title"}, data};
    help.frames = 260;
    help.input = {"60 down " + At(corner["Corner/ButtonHowToPlay"]), "62 up", "120 key backspace",
                  "180 down " + At(title["ButtonRanking"]), "182 up"};
    help.shots = {{"how-to-play", 110}, {"records", 230}};
    help.Go();

    std::cout << g_lang << " " << s.Name() << ": ready " << ready << ", go " << go << ", play " << play
              << ", finish " << finish << ", result " << result << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: lb_screenshots PROGRAM OUTDIR [WORKDIR]\n";
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The records screen shows the day its rounds were played: one fixed day, in one time zone, so a
    // fresh run makes the same pictures as the ones kept.
    setenv("SOURCE_DATE_EPOCH", "1798113600", 1);  // 2026-12-24 12:00 UTC
    setenv("TZ", "UTC", 1);
    g_program = argv[1];
    g_out = argv[2];
    // A folder of its own unless one is given, so two runs at once never share their files.
    const bool ownWork = argc <= 3;
    if (ownWork) {
        std::string pattern = (fs::temp_directory_path() / "lb_screenshots-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("lb_screenshots: no temporary folder");
            return 1;
        }
        g_work = pattern;
    } else {
        g_work = argv[3];
        fs::remove_all(g_work);
    }
    const Shape shapes[] = {{450, 800, ""}, {750, 1334, ""}, {1125, 2436, "0,102,1125,2202"}};
    for (const char* lang : {"en", "ja"}) {
        g_lang = lang;
        for (const Shape& s : shapes) Shoot(s);
    }
    if (ownWork) fs::remove_all(g_work);
    return 0;
}
