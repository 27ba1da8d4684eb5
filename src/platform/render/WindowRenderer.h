#pragma once
// The renderer a window draws with. SDL's OpenGL ES 2 renderer comes first: it is the one the browser
// build draws with on every phone, and on the desktop it costs the GL driver a fraction of the memory
// SDL's desktop OpenGL renderer does (that one compiles every shader it has at start). Any other
// accelerated renderer follows, then the software one. An SDL_RENDER_DRIVER in the environment still
// chooses, as SDL documents. The window's OpenGL framebuffer has no depth or stencil buffer: the game
// paints in order and uses neither, and a GL drawing in software (Mesa's llvmpipe) fills faster without.
#include <SDL.h>

namespace WindowRenderer {
inline constexpr const char* Preferred = "opengles2";

// `flags` adds to SDL_RENDERER_ACCELERATED (vsync, say); null, with SDL's error, when nothing can draw.
SDL_Renderer* Create(SDL_Window* window, Uint32 flags);
}  // namespace WindowRenderer
