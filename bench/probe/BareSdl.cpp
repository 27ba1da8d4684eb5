// The baseline of the memory benchmarks: a program that starts SDL's video and events as the game does
// (dummy driver, no window) and stops again.
#include <SDL.h>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Quit();
    return 0;
}
