// The desktop build links SDL_ttf, SDL_image and fontconfig by name only: the calls the game makes are
// defined here and go to the library opened at the first of them (LazyLibrary), so a headless run that
// draws nothing never loads them. A call that finds no library fails as the library itself reports
// failure (no font, no image, no fontconfig). The web build links the libraries in.
#if !defined(__EMSCRIPTEN__)
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "platform/app/LazyLibrary.h"

namespace {
LazyLibrary g_ttf("libSDL2_ttf-2.0.so.0");
LazyLibrary g_image("libSDL2_image-2.0.so.0");
LazyLibrary g_fontconfig("libfontconfig.so.1");

template <typename Fn>
Fn Resolve(LazyLibrary& library, const char* name) {
    return reinterpret_cast<Fn>(library.Symbol(name));
}
}  // namespace

// Each forwarder looks its function up once.
#define LB_FORWARD(library, ret, name, params, args, failed)               \
    ret name params {                                                      \
        static const auto fn = Resolve<decltype(&::name)>(library, #name); \
        if (!fn) return failed;                                            \
        return fn args;                                                    \
    }
#define LB_FORWARD_VOID(library, name, params, args)                       \
    void name params {                                                     \
        static const auto fn = Resolve<decltype(&::name)>(library, #name); \
        if (fn) fn args;                                                   \
    }

LB_FORWARD(g_ttf, int, TTF_Init, (void), (), (SDL_SetError("SDL_ttf is not available"), -1))
LB_FORWARD(g_ttf, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize),
           (SDL_SetError("SDL_ttf is not available"), nullptr))
LB_FORWARD_VOID(g_ttf, TTF_CloseFont, (TTF_Font * font), (font))
LB_FORWARD(g_ttf, int, TTF_SetFontSize, (TTF_Font * font, int ptsize), (font, ptsize), -1)
LB_FORWARD_VOID(g_ttf, TTF_SetFontStyle, (TTF_Font * font, int style), (font, style))
LB_FORWARD_VOID(g_ttf, TTF_SetFontHinting, (TTF_Font * font, int hinting), (font, hinting))
LB_FORWARD(g_ttf, int, TTF_FontAscent, (const TTF_Font* font), (font), 0)
LB_FORWARD(g_ttf, int, TTF_FontHeight, (const TTF_Font* font), (font), 0)
LB_FORWARD(g_ttf, int, TTF_FontLineSkip, (const TTF_Font* font), (font), 0)
LB_FORWARD(g_ttf, int, TTF_GlyphIsProvided32, (TTF_Font * font, Uint32 ch), (font, ch), 0)
LB_FORWARD(g_ttf, int, TTF_GlyphMetrics32,
           (TTF_Font * font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance),
           (font, ch, minx, maxx, miny, maxy, advance), -1)
LB_FORWARD(g_ttf, SDL_Surface*, TTF_RenderGlyph32_Blended, (TTF_Font * font, Uint32 ch, SDL_Color fg),
           (font, ch, fg), nullptr)

// Asking whether SDL_ttf is up, or shutting it down, never opens it.
int TTF_WasInit(void) {
    if (!g_ttf.isOpen()) return 0;
    static const auto fn = Resolve<decltype(&::TTF_WasInit)>(g_ttf, "TTF_WasInit");
    return fn ? fn() : 0;
}
void TTF_Quit(void) {
    if (!g_ttf.isOpen()) return;
    static const auto fn = Resolve<decltype(&::TTF_Quit)>(g_ttf, "TTF_Quit");
    if (fn) fn();
}

LB_FORWARD(g_image, SDL_Surface*, IMG_Load, (const char* file), (file),
           (SDL_SetError("SDL_image is not available"), nullptr))
LB_FORWARD(g_image, int, IMG_SavePNG_RW, (SDL_Surface * surface, SDL_RWops* dst, int freedst),
           (surface, dst, freedst),
           ((freedst && dst ? SDL_RWclose(dst) : 0), SDL_SetError("SDL_image is not available"), -1))

LB_FORWARD(g_fontconfig, FcBool, FcInit, (void), (), FcFalse)
LB_FORWARD_VOID(g_fontconfig, FcFini, (void), ())
LB_FORWARD(g_fontconfig, FcPattern*, FcNameParse, (const FcChar8* name), (name), nullptr)
LB_FORWARD(g_fontconfig, FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern* p, FcMatchKind kind),
           (config, p, kind), FcFalse)
LB_FORWARD_VOID(g_fontconfig, FcDefaultSubstitute, (FcPattern * pattern), (pattern))
LB_FORWARD(g_fontconfig, FcPattern*, FcFontMatch, (FcConfig * config, FcPattern* p, FcResult* result),
           (config, p, result), nullptr)
LB_FORWARD(g_fontconfig, FcResult, FcPatternGetString,
           (const FcPattern* p, const char* object, int n, FcChar8** s), (p, object, n, s), FcResultNoMatch)
LB_FORWARD_VOID(g_fontconfig, FcPatternDestroy, (FcPattern * p), (p))
#endif
