#include "platform/io/ProgramOptions.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {
// Holds the struct's defaults until SetCurrent replaces them.
ProgramOptions g_current;

// The number is read as a long long, wide enough for int and the full uint32_t range, and checked
// against lo..hi before the cast, so the cast cannot wrap: for a uint32_t "-1" parses but fails
// the range check. from_chars takes no leading space or plus sign, so " 5" and "+5" are refused.
template <typename T>
bool ParseInt(const std::string& s, T& out, T lo, T hi) {
    if (s.empty()) return false;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Stopping before the end means trailing text: "12x" reads as 12 but is refused.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    if (v < static_cast<long long>(lo) || v > static_cast<long long>(hi)) return false;
    out = static_cast<T>(v);
    return true;
}

// "WxH" (or "WXH"), each side 16..max.
bool ParseSize(const std::string& s, int& width, int& height, int max) {
    // "450x800" splits at index 3 into "450" and "800". Only the first x splits, so "450x800x2"
    // leaves "800x2" as the height, which ParseInt refuses.
    size_t x = s.find_first_of("xX");
    int w = 0, h = 0;
    if (x == std::string::npos || !ParseInt(s.substr(0, x), w, 16, max) ||
        !ParseInt(s.substr(x + 1), h, 16, max))
        return false;
    // Assigned only once both sides have passed, so a bad height cannot leave a new width behind.
    width = w;
    height = h;
    return true;
}

// strtof skips leading spaces and takes forms such as "1e2"; the end check refuses trailing text.
// isfinite refuses "inf", "nan" and numbers too large for a float, such as "1e50". A NaN must not
// get through, because the caller's range comparisons are all false for it and would let it pass.
bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// What a path names, so that "x", "./x" and a link to x compare equal: the device and inode of a file that
// exists, else the absolute path with every link in its folders resolved. "" for a device such as
// /dev/null, which any number of outputs may share.
std::string FileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode)) return std::string();
        // The "inode " and "path " prefixes keep the two kinds of identity from matching each
        // other.
        return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    }
    // weakly_canonical resolves the part of the path that exists and tidies the rest as text, so
    // files not created yet can still be compared. If that fails, the path is used as typed.
    std::error_code ec;
    auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return "path " + (ec ? path : full.string());
}

// Empty pieces are kept: "1,,3" gives "1", "" and "3", and text without the separator gives itself
// as the one piece. The count is thus the separators plus one, which lets --safe-area insist on
// exactly four.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}
}  // namespace

// Kept within 80 columns: the manual page is made from this text (dist/make_manpage.cpp), which reads an
// unindented line over indented ones as a group of options and "Heading: text" as a section.
std::string ProgramOptions::Usage() {
    return R"(Usage: loopburst [OPTIONS] [--]

LoopBurst, a sliding-block puzzle. With no options it opens a 450x800 window.

Running
  --headless           no window and no audio device; every frame advances
                       1/60 s, as fast as it can; nothing is drawn except for
                       screenshots
  --frames N           stop after N frames (window or headless),
                       1..1000000000
  --fixed-step         in a window too, every frame advances 1/60 s whatever
                       the real time, for runs that must repeat a headless one
  --scene NAME         start in scene NAME instead of the usual first scene
  --seed N             seed the random source (0..4294967295) for repeatable
                       boards
  --round-seed N       deal the first round from seed N (0..4294967295), later
                       rounds from N and their number; without it rounds
                       derive their seeds from --seed
  --data-dir DIR       keep the save file and other per-user files in DIR
                       (created if missing); without it a headless run uses a
                       folder of its own, removed at the end
  --size WxH           window and game screen size in pixels (default 450x800)
  --window-size WxH    window size in pixels; the game screen keeps its size
                       and is scaled to fit
  --fullscreen         fill the whole display (the game screen scaled to fit)
  --safe-area X,Y,W,H  the screen's safe area in pixels, origin bottom-left
                       (default: the whole screen)
  --mute               no sound
  --lang en|ja         language of the texts instead of the system's
  --server URL         play online on the score server at URL (http:// or
                       https://): ranked rounds, the online boards, the daily
                       challenge; naming it here is the yes to sending rounds
                       (a random id, the chosen name and the round logs)

Input and output
  --input FILE         play the pointer and keys scripted in FILE (see below)
  --record FILE        write the input of this run to FILE, in the same
                       format, for --input
  --screenshot FILE@N  write a PNG of frame N to FILE; may be given several
                       times
  --trace FILE         write a JSON Lines trace of what the game did to FILE
  --round-log FILE     write the log of each round the run finishes to FILE
                       (the last one wins)
  --replay FILE        play the round log in FILE back in the game scene, for
                       watching
  --verify FILE        replay the round log in FILE through the rules alone
                       and print its result as one JSON line; exit 1 with a
                       reason for a log that does not replay

Testing aids
  --bot                let the automatic player play; a headless run without
                       --frames ends once the first round's result is shown
  --no-ads             draw no advertisement stand-ins
  --debug-overlay      show the debug overlay (frame rate, memory)
  --ask-online         with --server: put the question whether to send rounds,
                       as a window run with the server in its configuration
                       does, instead of taking --server as the yes
  --daily              with --server: the first round is today's daily
                       challenge, as the title's Daily challenge plays it
  --net-lockstep       wait for every answer of the server before the next
                       frame, so that a headless run against a server repeats
                       (without it nothing ever waits for the network)
  --help               show this text
  --version            show the program's version
  --                   end the options

Input files: one event per line, '#' starts a comment, blank lines are ignored.
  FRAME down X Y       the pointer goes down at (X, Y)
  FRAME move X Y       the pointer moves to (X, Y) (held or not)
  FRAME up [X Y]       the pointer goes up (moving to (X, Y) first if given)
  FRAME key NAME       key NAME is tapped: down in this frame, not held
  FRAME press NAME     key NAME goes down and stays held
  FRAME release NAME   held key NAME goes up
  FRAME text WORD      WORD is typed into the open text field (the online name)
NAME is one of escape, backspace, return, space, f1, f2, left, right, up,
down, or a game controller's pad_a, pad_b, pad_start, pad_up, pad_down,
pad_left, pad_right. FRAME is the frame number (the first frame is 1) whose
input the event is; events of one frame apply in file order, the pointer keeps
its state between events. X and Y are game-screen pixels with the origin at
the bottom-left. A press and its release need different frames.

Configuration: a window run first reads loopburst.conf in the loopburst folder
of the XDG config folder ($XDG_CONFIG_HOME, else ~/.config): one "key = value"
a line, '#' starts a comment, for the keys window-size, fullscreen (true or
false), lang, ads (off: as --no-ads) and server (the game then asks before it
sends anything). Options on the command line win.

Exit status: 0 on a normal end, 1 when the program cannot run or an output is
lost (it could not be written, this text too, or its reader went away), 2 for
a bad command line (an unusable --input, one file named twice, an output in the
data folder), 128+N for a run stopped by signal N (SIGHUP, SIGINT, SIGTERM).
)";
}

bool ProgramOptions::Parse(int argc, const char* const* argv, ProgramOptions& out, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args, out, error);
}

bool ProgramOptions::Parse(const std::vector<std::string>& args, ProgramOptions& out, std::string& error) {
    ProgramOptions o = out;
    bool safeAreaGiven = false;
    std::string safeAreaText;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // "--" ends the options: the program takes no other arguments, so anything after it is one too
        // many, and named as such rather than as an unknown option.
        if (arg == "--") {
            if (i + 1 < args.size()) {
                error = "unexpected argument '" + args[i + 1] + "'";
                return false;
            }
            break;
        }
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            if (size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        auto flag = [&](bool& field) {
            if (inlineValue) {
                error = "option " + arg + " takes no value";
                return false;
            }
            field = true;
            return true;
        };
        auto take = [&]() {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto bad = [&](const std::string& what) {
            error = "bad value for " + arg + ": '" + value + "' (" + what + ")";
            return false;
        };

        if (arg == "--headless") {
            if (!flag(o.headless)) return false;
        } else if (arg == "--fixed-step") {
            if (!flag(o.fixedStep)) return false;
        } else if (arg == "--mute") {
            if (!flag(o.mute)) return false;
        } else if (arg == "--bot") {
            if (!flag(o.bot)) return false;
        } else if (arg == "--no-ads") {
            if (!flag(o.noAds)) return false;
        } else if (arg == "--debug-overlay") {
            if (!flag(o.debugOverlay)) return false;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag(o.help)) return false;
        } else if (arg == "--version") {
            if (!flag(o.version)) return false;
        } else if (arg == "--fullscreen") {
            if (!flag(o.fullscreen)) return false;
        } else if (arg == "--frames") {
            if (!take()) return false;
            if (!ParseInt(value, o.frames, 1, MaxFrames))
                return bad("a whole number of frames, 1.." + std::to_string(MaxFrames));
        } else if (arg == "--seed") {
            if (!take()) return false;
            uint32_t seed = 0;
            if (!ParseInt<uint32_t>(value, seed, 0u, 4294967295u)) return bad("a whole number 0..4294967295");
            o.seed = seed;
        } else if (arg == "--round-seed") {
            if (!take()) return false;
            uint32_t seed = 0;
            if (!ParseInt<uint32_t>(value, seed, 0u, 4294967295u)) return bad("a whole number 0..4294967295");
            o.roundSeed = seed;
        } else if (arg == "--input" || arg == "--record" || arg == "--data-dir" || arg == "--trace" ||
                   arg == "--scene" || arg == "--round-log" || arg == "--replay" || arg == "--verify") {
            if (!take()) return false;
            if (value.empty()) return bad("must not be empty");
            std::string* field = arg == "--input"       ? &o.inputFile
                                 : arg == "--record"    ? &o.recordFile
                                 : arg == "--data-dir"  ? &o.dataDir
                                 : arg == "--trace"     ? &o.traceFile
                                 : arg == "--round-log" ? &o.roundLogFile
                                 : arg == "--replay"    ? &o.replayFile
                                 : arg == "--verify"    ? &o.verifyFile
                                                        : &o.scene;
            *field = value;
        } else if (arg == "--screenshot") {
            if (!take()) return false;
            size_t at = value.rfind('@');
            Screenshot shot;
            if (at == std::string::npos || at == 0) return bad("FILE@FRAME, e.g. shot.png@60");
            shot.file = value.substr(0, at);
            if (!ParseInt(value.substr(at + 1), shot.frame, 1, MaxFrames))
                return bad("the frame must be a whole number, 1.." + std::to_string(MaxFrames));
            o.screenshots.push_back(shot);
        } else if (arg == "--size") {
            if (!take()) return false;
            if (!ParseSize(value, o.width, o.height, 8192)) return bad("WxH, each 16..8192, e.g. 450x800");
        } else if (arg == "--window-size") {
            if (!take()) return false;
            if (!ParseSize(value, o.windowWidth, o.windowHeight, 16384))
                return bad("WxH, each 16..16384, e.g. 900x1600");
        } else if (arg == "--safe-area") {
            if (!take()) return false;
            auto parts = Split(value, ',');
            float v[4];
            if (parts.size() != 4) return bad("X,Y,W,H");
            for (int k = 0; k < 4; ++k)
                if (!ParseFloat(parts[static_cast<size_t>(k)], v[k])) return bad("X,Y,W,H must be numbers");
            if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0)
                return bad("X and Y at least 0, W and H above 0");
            o.safeArea = Rect{v[0], v[1], v[2], v[3]};
            safeAreaGiven = true;
            safeAreaText = value;
        } else if (arg == "--server") {
            if (!take()) return false;
            if ((value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) || value.size() > 512 ||
                value.find_first_of(" \t\r\n") != std::string::npos)
                return bad("an http:// or https:// address, e.g. http://127.0.0.1:8080");
            o.server = value;
            o.serverGiven = true;
        } else if (arg == "--daily") {
            if (!flag(o.daily)) return false;
        } else if (arg == "--net-lockstep") {
            if (!flag(o.netLockstep)) return false;
        } else if (arg == "--ask-online") {
            if (!flag(o.askOnline)) return false;
        } else if (arg == "--lang") {
            if (!take()) return false;
            if (value != "en" && value != "ja") return bad("en or ja");
            o.lang = value;
        } else if (arg.rfind("-", 0) == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
    }
    if (safeAreaGiven && (o.safeArea->xMax() > static_cast<float>(o.width) ||
                          o.safeArea->yMax() > static_cast<float>(o.height))) {
        error = "bad value for --safe-area: '" + safeAreaText + "' (it must lie inside the " +
                std::to_string(o.width) + "x" + std::to_string(o.height) + " screen)";
        return false;
    }
    // A file named twice would be cut short by one use before the other reads or writes it.
    std::vector<std::pair<std::string, std::string>> files;  // option, path
    if (!o.inputFile.empty()) files.emplace_back("--input", o.inputFile);
    if (!o.recordFile.empty()) files.emplace_back("--record", o.recordFile);
    if (!o.traceFile.empty()) files.emplace_back("--trace", o.traceFile);
    if (!o.roundLogFile.empty()) files.emplace_back("--round-log", o.roundLogFile);
    if (!o.replayFile.empty()) files.emplace_back("--replay", o.replayFile);
    for (const auto& shot : o.screenshots) files.emplace_back("--screenshot", shot.file);
    std::vector<std::string> ids;
    for (const auto& [option, path] : files) ids.push_back(FileIdentity(path));
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j)
            if (!ids[i].empty() && ids[i] == ids[j]) {
                error = files[i].first + " " + files[i].second + " and " + files[j].first + " " +
                        files[j].second + " are the same file";
                return false;
            }
    out = std::move(o);
    return true;
}

// Hands out the global itself, so a reference held across SetCurrent sees the new values.
const ProgramOptions& ProgramOptions::current() { return g_current; }
void ProgramOptions::SetCurrent(const ProgramOptions& options) { g_current = options; }
