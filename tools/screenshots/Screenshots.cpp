// Makes the screenshots of docs/screenshots/ with the program itself: every screen at three phone shapes,
// the tallest one with a notch and a home bar, in English (OUTDIR/SHAPE/) and in Japanese
// (OUTDIR/SHAPE/ja/). Each screen is reached the way a player reaches it, by an
// --input script whose press points come from the laid-out controls (flows::Layout) and whose frames come
// from a first traced run, so the pictures follow the layout and the timings when either changes.
//
//   lb_screenshots PROGRAM OUTDIR [WORKDIR]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

// The score server for the online screens: LB_SERVER_PROGRAM, else loopburst-server beside the program.
std::string ServerProgram() {
    if (const char* p = std::getenv("LB_SERVER_PROGRAM")) return p;
    const fs::path beside = fs::path(g_program).parent_path() / "loopburst-server";
    return fs::exists(beside) ? beside.string() : "";
}

int FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    close(sock);
    return port;
}

// The online screens, against a server of our own on the loopback: the question and the name, a ranked
// round's result, the ranking's boards, the option view's online card, the daily button and a replay.
// Every run waits for the server's answers frame by frame (--net-lockstep), so the frames repeat.
void ShootOnline(const Shape& s, const flows::Layout& game) {
    const std::string server = ServerProgram();
    if (server.empty()) {
        std::cerr
            << "lb_screenshots: no loopburst-server (LB_SERVER_PROGRAM): the online screens are skipped\n";
        return;
    }
    const int port = FreePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const std::string serverData = g_work + "/" + g_lang + "-" + s.Name() + "-server";
    fs::remove_all(serverData);
    fs::create_directories(serverData);
    const std::string start = "'" + server + "' --listen 127.0.0.1:" + std::to_string(port) + " --data '" +
                              serverData + "' --rate-address off --rate-token off > '" + serverData +
                              "/log.txt' 2>&1 & echo $! > '" + serverData + "/pid'";
    if (std::system(start.c_str()) != 0) return;
    for (int i = 0; i < 200; ++i) {
        const std::string probe =
            "bash -c 'echo > /dev/tcp/127.0.0.1/" + std::to_string(port) + "' 2>/dev/null";
        if (std::system(probe.c_str()) == 0) break;
        usleep(20000);
    }
    const std::string online = "--server " + url + " --net-lockstep";
    const auto title =
        flows::Layout::Of("Title", s.w, s.h,
                          {"ButtonRanking", "ButtonOption", "ConsentPanel/ButtonYes",
                           "NameEntryPanel/ButtonOk", "RankingPanel/TabAll", "RankingPanel/TabMine",
                           "RankingPanel/Row0/ButtonWatch", "RankingPanel/ButtonBack"});

    // Two other players' rounds first, so that the boards have rows.
    for (int other = 1; other <= 2; ++other) {
        const std::string data = g_work + "/" + g_lang + "-" + s.Name() + "-player" + std::to_string(other);
        fs::remove_all(data);
        fs::create_directories(data);
        Run r{s,
              "other" + std::to_string(other),
              {"--scene Game", "--bot", "--seed " + std::to_string(other), online},
              data};
        r.Go();
    }

    // The question and the name, on a fresh install.
    const std::string data = g_work + "/" + g_lang + "-" + s.Name() + "-online";
    fs::remove_all(data);
    fs::create_directories(data);
    Run ask{s, "ask", {"--scene Title", online, "--ask-online"}, data};
    ask.frames = 200;
    ask.input = {"60 down " + At(title["ConsentPanel/ButtonYes"]), "62 up", "90 text Kumi",
                 "140 down " + At(title["NameEntryPanel/ButtonOk"]), "142 up"};
    ask.shots = {{"online-consent", 50}, {"online-name", 120}};
    ask.Go();

    // A ranked round and its rank: played twice from the same install (the same ticket, so the same
    // round), once to find the frames.
    const std::string kept = data + "-kept";
    fs::remove_all(kept);
    fs::copy(data, kept, fs::copy_options::recursive);
    Run ranked{s, "ranked", {"--scene Game", "--bot", "--seed 7", online}, data};
    ranked.Go();
    const int result = ranked.FrameOf({"\"to\":\"Result\""});
    const int sent = ranked.FrameOf({"\"what\":\"sent\""});
    fs::remove_all(data);
    fs::copy(kept, data, fs::copy_options::recursive);
    ranked.frames = std::max(result, sent) + 90;
    ranked.shots = {{"online-result", std::max(result, sent) + 80}};
    ranked.Go();

    // The title with the daily button, the ranking's boards, the option view's online card, a replay.
    Run boards{s, "boards", {"--scene Title", online}, data};
    boards.frames = 1000;
    boards.input = {"40 down " + At(title["ButtonRanking"]),
                    "42 up",
                    "100 down " + At(title["RankingPanel/TabAll"]),
                    "102 up",
                    "160 down " + At(title["RankingPanel/TabMine"]),
                    "162 up",
                    "220 down " + At(title["RankingPanel/ButtonBack"]),
                    "222 up",
                    "260 down " + At(title["ButtonOption"]),
                    "262 up",
                    "320 key backspace",
                    "360 down " + At(title["ButtonRanking"]),
                    "362 up",
                    "420 down " + At(title["RankingPanel/TabAll"]),
                    "422 up",
                    "470 down " + At(title["RankingPanel/Row0/ButtonWatch"]),
                    "472 up"};
    boards.shots = {{"title-online", 30},  {"ranking-today", 90},  {"ranking-online", 150},
                    {"ranking-mine", 210}, {"option-online", 310}, {"replay", 980}};
    boards.Go();
    (void)game;

    // The ranking with the server gone.
    std::system(("kill $(cat '" + serverData + "/pid') 2>/dev/null; sleep 0.3").c_str());
    Run offline{s, "offline", {"--scene Title", online}, data};
    offline.frames = 120;
    offline.input = {"40 down " + At(title["ButtonRanking"]), "42 up",
                     "70 down " + At(title["RankingPanel/TabAll"]), "72 up"};
    offline.shots = {{"ranking-offline", 110}};
    offline.Go();
}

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

    ShootOnline(s, game);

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
