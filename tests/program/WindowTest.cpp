// The game in a real window on a virtual X display (xvfb-run): it draws, it stops its frame loop while the
// window is away (as a phone suspends a game in the background) and comes back with an ordinary frame
// time, and closing the window ends it cleanly. Skipped where xvfb-run is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Subprocess.h"
#include "support/TempDir.h"

#ifdef LB_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace fs = std::filesystem;

#ifdef LB_HAVE_X11
namespace {
bool HaveXvfbRun() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// The game makes and drops short-lived windows while it starts (SDL probes its renderers), so a window this
// test is walking can vanish under it. Xlib's default handler ends the process on that BadWindow; here the
// call just fails and the walk goes on.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

Display* OpenDisplay() {
    Display* d = XOpenDisplay(nullptr);
    if (d) XSetErrorHandler(IgnoreXErrors);
    return d;
}

template <typename Pred>
bool WaitUntil(Pred pred, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
}

Window FindWindow(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        bool match = std::string(name) == title;
        XFree(name);
        if (match) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = FindWindow(d, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

// Waits for the display and cookie the test's shell wrote to `envFile` (xvfb-run picks them), takes them
// over and connects; nullptr, with the reason in `why`, when either never comes.
Display* JoinDisplay(const std::string& envFile, std::string& why) {
    if (!WaitUntil([&] { return sub::Lines(envFile).size() >= 2; }, 20.0)) {
        why = "xvfb-run did not start";
        return nullptr;
    }
    auto lines = sub::Lines(envFile);
    setenv("DISPLAY", lines[0].c_str(), 1);
    setenv("XAUTHORITY", lines[1].c_str(), 1);
    Display* d = nullptr;
    if (!WaitUntil([&] { return (d = OpenDisplay()) != nullptr; }, 10.0)) why = "no X display";
    return d;
}

// The last trace event of that name whose field `key` has `value` (any value when key is empty).
nlohmann::json FindEvent(const std::string& tracePath, const std::string& event, const std::string& key = "",
                         const std::string& value = "") {
    nlohmann::json found = nullptr;
    for (const auto& line : sub::Lines(tracePath)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object() || e.value("event", "") != event) continue;
        if (key.empty() || (e.contains(key) && e[key] == value)) found = e;
    }
    return found;
}

int FrameOf(const nlohmann::json& event) { return event.is_object() ? event.value("frame", -1) : -1; }

int LastFrame(const std::string& tracePath) {
    int last = 0;
    for (const auto& line : sub::Lines(tracePath)) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object()) last = std::max(last, e.value("frame", 0));
    }
    return last;
}

// Share of the window's pixels that are not its most common colour.
float DrawnShare(Display* d, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.width <= 0) return 0.0f;
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
    if (!img) return 0.0f;
    std::map<unsigned long, int> counts;
    for (int y = 0; y < a.height; y += 2)
        for (int x = 0; x < a.width; x += 2) ++counts[XGetPixel(img, x, y)];
    XDestroyImage(img);
    int most = 0, total = 0;
    for (auto& [c, n] : counts) {
        most = std::max(most, n);
        total += n;
    }
    return total ? 1.0f - static_cast<float>(most) / static_cast<float>(total) : 0.0f;
}
}  // namespace

TEST(WindowTest, DrawsSuspendsWhileHiddenAndQuitsWhenClosed) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    // A folder of this run's own: two suites side by side must not share the display file and the output.
    const std::string dir = MakeTempDir("lb_window_") + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string trace = dir + "trace.jsonl", env = dir + "display.txt";
    // The shell only tells us which display and cookie xvfb-run picked; the game runs as ./play runs it.
    pid_t pid = sub::Spawn({"xvfb-run", "-a", "-s", "-screen 0 640x960x24", "sh", "-c",
                            "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$1\"; exec \"$2\" --scene "
                            "Game --trace \"$3\" --data-dir \"$4\"",
                            "sh", env, LB_PROGRAM, trace, dir + "data"},
                           dir + "out.txt");
    auto finish = [&] { return sub::Wait(pid, 20.0); };

    std::string why;
    Display* d = JoinDisplay(env, why);
    ASSERT_NE(d, nullptr) << why;
    // It draws: frames advance and the window shows more than a flat fill. The window is looked up once
    // frames run: SDL makes the window again when the renderer it gets wants another kind, and a test
    // holding the first one (gone under a loaded machine's timing) saw a blank window that ignored it.
    EXPECT_TRUE(WaitUntil([&] { return LastFrame(trace) > 120; }, 30.0)) << "frames do not advance";
    Window w = 0;
    bool found = WaitUntil([&] { return (w = FindWindow(d, DefaultRootWindow(d), "LoopBurst")) != 0; }, 20.0);
    if (!found) {
        kill(pid, SIGTERM);
        finish();
        FAIL() << "no LoopBurst window\n" << sub::Read(dir + "out.txt");
    }
    EXPECT_TRUE(WaitUntil([&] { return DrawnShare(d, w) > 0.2f; }, 10.0)) << "the window looks blank";

    // Hidden, it stops; shown again, the next frame is an ordinary one, not the time spent away.
    // (A new window may report itself hidden for an instant at start-up; only what follows counts.)
    const int before = LastFrame(trace);
    XUnmapWindow(d, w);
    XFlush(d);
    EXPECT_TRUE(
        WaitUntil([&] { return FrameOf(FindEvent(trace, "window", "state", "suspended")) >= before; }, 10.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    XMapWindow(d, w);
    XFlush(d);
    EXPECT_TRUE(
        WaitUntil([&] { return FrameOf(FindEvent(trace, "window", "state", "resumed")) >= before; }, 10.0));
    auto suspended = FindEvent(trace, "window", "state", "suspended");
    auto resumed = FindEvent(trace, "window", "state", "resumed");
    if (!resumed.is_null() && !suspended.is_null()) {
        EXPECT_EQ(resumed.value("frame", -1), suspended.value("frame", -2)) << "frames ran while hidden";
        EXPECT_GE(resumed.value("suspended", 0.0), 1.4);
        EXPECT_LT(resumed.value("delta", 1.0), 0.1);
    }

    // Closing the window, as a window manager asks it to, ends the program with status 0.
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(del);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XCloseDisplay(d);  // before the server goes down with the game, or Xlib ends this process
    int status = finish();
    EXPECT_EQ(status, 0) << sub::Read(dir + "out.txt");
    if (!HasFailure()) fs::remove_all(dir);
}

TEST(WindowTest, TheConfigurationFileSizesTheWindowAndTheCommandLineWins) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = MakeTempDir("lb_window_config_") + "/";
    fs::remove_all(dir);
    fs::create_directories(dir + "config/loopburst");
    std::ofstream(dir + "config/loopburst/loopburst.conf") << "window-size = 300x500\nlang = xx\n";
    const struct Case {
        std::vector<std::string> options;
        int width, height;
    } cases[] = {{{}, 300, 500}, {{"--window-size", "320x480"}, 320, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string env = dir + "display.txt", out = dir + "out.txt";
        fs::remove(env);
        std::vector<std::string> args = {
            "xvfb-run",
            "-a",
            "-s",
            "-screen 0 640x960x24",
            "sh",
            "-c",
            "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$1\"; cfg=$2 program=$3 data=$4; shift 4; "
            "XDG_CONFIG_HOME=\"$cfg\" exec \"$program\" --frames 600 --data-dir \"$data\" \"$@\"",
            "sh",
            env,
            dir + "config",
            LB_PROGRAM,
            dir + "data"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        pid_t pid = sub::Spawn(args, out);
        std::string why;
        Display* d = JoinDisplay(env, why);
        ASSERT_NE(d, nullptr) << why;
        Window w = 0;
        XWindowAttributes a{};
        EXPECT_TRUE(WaitUntil(
            [&] {
                w = FindWindow(d, DefaultRootWindow(d), "LoopBurst");
                return w && XGetWindowAttributes(d, w, &a) && a.width == c.width && a.height == c.height;
            },
            20.0))
            << "window " << a.width << "x" << a.height << "\n"
            << sub::Read(out);
        XCloseDisplay(d);
        EXPECT_EQ(sub::Wait(pid, 60.0), 0) << sub::Read(out);
        // The bad line is named and skipped; the good one still applied.
        EXPECT_NE(sub::Read(out).find("loopburst.conf:2: bad value for --lang"), std::string::npos)
            << sub::Read(out);
    }
    if (!HasFailure()) fs::remove_all(dir);
}
// Full screen on a display with no window manager (xvfb-run has none): nobody answers the request, so
// the game covers the display with its window itself, and the picture fills that window (laid out for
// the window's real size, not for a display-sized window that is not there).
TEST(WindowTest, FullScreenWithoutAWindowManagerCoversTheDisplay) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = MakeTempDir("lb_window_full_") + "/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string env = dir + "display.txt", out = dir + "out.txt", trace = dir + "trace.jsonl";
    pid_t pid =
        sub::Spawn({"xvfb-run", "-a", "-s", "-screen 0 640x960x24", "sh", "-c",
                    "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$1\"; exec \"$2\" --fullscreen "
                    "--scene Game --trace \"$3\" --data-dir \"$4\"",
                    "sh", env, LB_PROGRAM, trace, dir + "data"},
                   out);
    std::string why;
    Display* d = JoinDisplay(env, why);
    ASSERT_NE(d, nullptr) << why;
    Window w = 0;
    XWindowAttributes a{};
    int x = -1, y = -1;
    EXPECT_TRUE(WaitUntil(
        [&] {
            w = FindWindow(d, DefaultRootWindow(d), "LoopBurst");
            Window child = 0;
            return w && XGetWindowAttributes(d, w, &a) &&
                   XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child) &&
                   a.width == 640 && a.height == 960 && x == 0 && y == 0;
        },
        20.0))
        << "window " << a.width << "x" << a.height << " at " << x << "," << y << "\n"
        << sub::Read(out);
    EXPECT_TRUE(WaitUntil([&] { return LastFrame(trace) > 60; }, 30.0)) << "frames do not advance";
    // The round fills the window's height in a column: far more than a sliver is drawn.
    if (w) {
        EXPECT_TRUE(WaitUntil([&] { return DrawnShare(d, w) > 0.5f; }, 10.0)) << DrawnShare(d, w);
    }
    kill(pid, SIGTERM);
    XCloseDisplay(d);
    sub::Wait(pid, 20.0);
    if (!HasFailure()) fs::remove_all(dir);
}
#else
TEST(WindowTest, DrawsSuspendsWhileHiddenAndQuitsWhenClosed) { GTEST_SKIP() << "built without Xlib"; }
TEST(WindowTest, TheConfigurationFileSizesTheWindowAndTheCommandLineWins) {
    GTEST_SKIP() << "built without Xlib";
}
TEST(WindowTest, FullScreenWithoutAWindowManagerCoversTheDisplay) { GTEST_SKIP() << "built without Xlib"; }
#endif
