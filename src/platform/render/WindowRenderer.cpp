#include "platform/render/WindowRenderer.h"

SDL_Renderer* WindowRenderer::Create(SDL_Window* window, Uint32 flags) {
    // A hint of normal priority: the environment's wins. SDL tries the named driver, then all the others.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, Preferred);
    // Naming a driver turns SDL's batching of draw calls off unless it is asked for; the frame relies on
    // it (hundreds of small draws).
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Read when the renderer makes the window again for OpenGL.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}
