#include "platform/app/Host.h"

int Host::RunFrames(std::function<bool()> frame, std::function<int()> finish) {
    while (frame()) {
    }
    return finish();
}

bool Host::browserPaced() { return false; }
bool Host::canQuit() { return true; }
// Window sizes are in pixels on the desktops we run on (SDL scales nothing on X11).
void Host::WindowSizeFor(int&, int&) {}

std::string Host::PageParameter(const std::string&) { return ""; }
