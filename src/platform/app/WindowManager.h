#pragma once
// Whether a window manager looks after the game's window. On an X display with none (a bare X server, a
// kiosk), a request for full screen is never answered: SDL takes the window for the display's size while
// it stays at the size it was made, and the picture is laid out for a screen it does not have. The game
// then makes the window cover the display itself.
#include <SDL.h>

class WindowManager {
public:
    // False only on an X display where no window manager announces itself (EWMH); true elsewhere.
    static bool Present(SDL_Window* window);
};
