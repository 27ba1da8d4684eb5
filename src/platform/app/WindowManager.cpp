#include "platform/app/WindowManager.h"

#include <SDL_syswm.h>

#include "platform/app/LazyLibrary.h"

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// SDL loads Xlib itself; the few calls made here are looked up in it rather than linked.
LazyLibrary g_xlib("libX11.so.6");

template <typename Fn>
Fn Resolve(const char* name) {
    return reinterpret_cast<Fn>(g_xlib.Symbol(name));
}

Display* DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}
}  // namespace

bool WindowManager::Present(SDL_Window* window) {
    Display* display = DisplayOf(window);
    if (!display) return true;
    auto internAtom = Resolve<decltype(&XInternAtom)>("XInternAtom");
    auto rootOf = Resolve<decltype(&XDefaultRootWindow)>("XDefaultRootWindow");
    auto getProperty = Resolve<decltype(&XGetWindowProperty)>("XGetWindowProperty");
    auto release = Resolve<decltype(&XFree)>("XFree");
    if (!internAtom || !rootOf || !getProperty || !release) return true;
    // An EWMH window manager names its check window on the root window.
    const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = getProperty(display, rootOf(display), check, 0, 1, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data);
    const bool present = status == Success && data != nullptr && count > 0;
    if (data) release(data);
    return present;
}

#else
bool WindowManager::Present(SDL_Window*) { return true; }
#endif
