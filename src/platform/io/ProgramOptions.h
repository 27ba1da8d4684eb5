#pragma once
// The command line of `loopburst`. Parse fills the struct or explains what is wrong; the program stores
// the result with SetCurrent before anything runs, so game code can read flags such as --bot through
// ProgramOptions::current().
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"

struct ProgramOptions {
    struct Screenshot {
        std::string file;
        int frame = 0;
        bool operator==(const Screenshot&) const = default;
    };

    bool headless = false;
    bool fixedStep = false;  // every frame advances 1/60 s, in a window too
    int frames = 0;          // stop after this many frames; 0: run until quit
    std::optional<uint32_t> seed;
    std::optional<uint32_t> roundSeed;  // the first round's seed; later rounds derive theirs from it
    std::string roundLogFile;           // the log of each finished round (the last one wins)
    std::string replayFile;             // a round log to play back in the game scene
    std::string verifyFile;             // a round log to replay through the rules alone
    std::string inputFile;
    std::string recordFile;
    std::vector<Screenshot> screenshots;
    std::string dataDir;
    int width = 450;  // window and game Screen
    int height = 800;
    int windowWidth = 0;  // 0: the game screen's size
    int windowHeight = 0;
    bool fullscreen = false;
    std::optional<Rect> safeArea;
    bool mute = false;
    std::string traceFile;
    bool bot = false;
    bool noAds = false;
    bool debugOverlay = false;
    std::string lang;   // "", "en" or "ja"
    std::string scene;  // "": the registry's first scene
    bool help = false;
    bool version = false;
    // The score server's address ("http://host:port"); given on the command line, it is also the
    // player's yes to sending rounds there (serverGiven). The configuration file sets only the address.
    std::string server;
    bool serverGiven = false;
    bool askOnline = false;    // --ask-online: the question is put even so (tests, screenshots)
    bool daily = false;        // --daily: the first round plays today's daily board
    bool netLockstep = false;  // --net-lockstep: each answer from the server comes the frame after

    // argv[0] is the program name. Options given set their fields on top of what `out` holds (the
    // defaults, or the configuration file's values). On failure returns false, leaves `out` as it was
    // and sets `error` to one line.
    static bool Parse(int argc, const char* const* argv, ProgramOptions& out, std::string& error);
    static bool Parse(const std::vector<std::string>& args, ProgramOptions& out,
                      std::string& error);  // no argv[0]
    static std::string Usage();
    // The largest --frames (and screenshot frame): a run of about 193 days at 60 frames a second.
    static constexpr int MaxFrames = 1000000000;

    static const ProgramOptions& current();
    static void SetCurrent(const ProgramOptions& options);
};
