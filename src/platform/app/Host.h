#pragma once
// What the program runs in: a desktop process (Host.cpp) or a web page (Host_web.cpp). The rest of the
// engine asks here instead of testing the platform itself.
#include <functional>
#include <string>

class Host {
public:
    // Runs `frame` until it returns false, then `finish`, whose result is the exit code. A desktop loops
    // here; a page hands the loop to the browser (one call per animation frame) and returns 0 at once,
    // the run carrying on after the caller has returned.
    static int RunFrames(std::function<bool()> frame, std::function<int()> finish);
    // True when the browser sets the pace of frames: no sleeping and no waiting for events.
    static bool browserPaced();
    // A program may end itself; a page may not (the player closes the tab).
    static bool canQuit();
    // The window size to ask for so that its drawing area is w x h pixels (changed in place).
    static void WindowSizeFor(int& w, int& h);
    // A parameter of the page's address ("?replay=12" gives "12" for "replay"), "" when absent or outside
    // a page. Only letters, digits, '-' and '_' come back; anything else gives "".
    static std::string PageParameter(const std::string& name);
};
