// Proves the browser build's libraries work together, under node: SDL2 draws a triangle with
// SDL_RenderGeometry (software renderer into a surface, as node has no canvas), SDL2_ttf renders a
// line of text through FreeType, and libcrypto round-trips AES-128-CBC and Base64 on known vectors.
// The window and WebGL renderer path is linked too and taken where a canvas exists.
#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared tally of failed checks: expect raises it and main turns it into the exit status. A failed
// check doesn't end the program, so one run can report several.
int failures = 0;

// The library's error text is shown only with a failure.
void expect(bool ok, const std::string& what, const char* error = "") {
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), ok || !*error ? "" : ": ",
                ok ? "" : error);
    if (!ok) ++failures;
}

// The pitch is in bytes and may include row padding, so the row step is pitch / 4 and not the
// width. The surface must have 32-bit pixels.
Uint32 pixelAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

// Draws a red triangle over the top-left half of a black 64x64 target and reads two pixels back.
void drawAndProbe(SDL_Renderer* r, const char* where) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Color red{255, 0, 0, 255};
    // With no texture the zero texture coordinates play no part and the vertex colours alone fill
    // the shape; with no index list the three vertices are taken in order.
    const std::array<SDL_Vertex, 3> tri{
        {{{0, 0}, red, {0, 0}}, {{64, 0}, red, {0, 0}}, {{0, 64}, red, {0, 0}}}};
    expect(SDL_RenderGeometry(r, nullptr, tri.data(), 3, nullptr, 0) == 0,
           std::string("SDL_RenderGeometry ") + where, SDL_GetError());
    // Starts as all zeros, which matches neither expected colour, so a read that delivers nothing
    // fails both pixel checks below.
    std::array<Uint32, 64 * 64> px{};
    expect(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA8888, px.data(), 64 * 4) == 0,
           std::string("SDL_RenderReadPixels ") + where, SDL_GetError());
    // The slanted edge runs along x + y = 64. Pixel (8, 8) sums to 16 and lies well inside, (60,
    // 60) sums to 120 and lies well outside, so edge rounding can't sway either check. RGBA8888
    // keeps red in the top byte and alpha in the lowest, hence 0xff0000ff for opaque red.
    expect(px[8 * 64 + 8] == 0xff0000ffu, std::string("triangle drawn where it covers, ") + where);
    expect(px[60 * 64 + 60] == 0x000000ffu, std::string("clear colour where it does not, ") + where);
    // Presented only after the read, because the back buffer's contents can't be relied on once it
    // has been presented.
    SDL_RenderPresent(r);
}

void checkGeometry() {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    expect(r != nullptr, "software renderer", SDL_GetError());
    if (!r) return;
    drawAndProbe(r, "(software)");
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

void checkFont(const char* path) {
    expect(TTF_Init() == 0, "TTF_Init");
    TTF_Font* font = TTF_OpenFont(path, 24);
    expect(font != nullptr, std::string("TTF_OpenFont ") + path, TTF_GetError());
    if (!font) return;
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Burst 123", SDL_Color{255, 255, 255, 255});
    expect(text != nullptr && text->w > 60 && text->h >= 20, "TTF_RenderUTF8_Blended size");
    if (text) {
        // Blended text carries its glyph coverage in alpha. This format puts alpha in the low
        // byte, where the mask below reads it.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_RGBA8888, 0);
        int inked = 0;
        // A failed conversion ends the loop at once with no inked pixels, so the check below
        // reports it.
        for (int y = 0; rgba && y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x) inked += (pixelAt(rgba, x, y) & 0xff) > 128;
        expect(inked > 50, "glyphs have ink");
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(text);
    }
    TTF_CloseFont(font);
    TTF_Quit();
}

std::string hex(const unsigned char* p, int n) {
    std::string out;
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    return out;
}

void checkCrypto() {
    // The first block of the CBC-AES128 example vectors, then the padding block.
    const unsigned char key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                   0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
    unsigned char iv[16];
    for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(i);
    const unsigned char plain[16] = {0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96,
                                     0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a};
    // One full block gains a whole block of padding, so 32 bytes are written here.
    unsigned char sealed[48];
    int n = 0, tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The chain stops at the first failing call. Update writes 16 bytes and sets n, so Final puts
    // the padding block right behind them.
    const bool enc = EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv) == 1 &&
                     EVP_EncryptUpdate(ctx, sealed, &n, plain, 16) == 1 &&
                     EVP_EncryptFinal_ex(ctx, sealed + n, &tail) == 1;
    expect(enc && n + tail == 32, "AES-128-CBC encrypts one block and its padding");
    expect(hex(sealed, 16) == "7649abac8119b246cee98e9b12e9197d", "AES-128-CBC known answer");

    // Decryption may need room for the input plus one block: 32 + 16 = 48.
    unsigned char opened[48];
    int m = 0, mtail = 0;
    // The same context is set up afresh with key and IV. Final checks and strips the padding,
    // leaving 16 of the 32 bytes.
    const bool dec = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv) == 1 &&
                     EVP_DecryptUpdate(ctx, opened, &m, sealed, n + tail) == 1 &&
                     EVP_DecryptFinal_ex(ctx, opened + m, &mtail) == 1;
    expect(dec && m + mtail == 16 && std::memcmp(opened, plain, 16) == 0, "AES-128-CBC round trip");
    sealed[n + tail - 1] ^= 1;  // a damaged last block must fail its padding check
    const bool damaged = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv) == 1 &&
                         EVP_DecryptUpdate(ctx, opened, &m, sealed, n + tail) == 1 &&
                         EVP_DecryptFinal_ex(ctx, opened + m, &mtail) == 1;
    expect(!damaged, "AES-128-CBC rejects a damaged block");
    EVP_CIPHER_CTX_free(ctx);

    unsigned char b64[16] = {};
    // Five bytes make two groups of three, so eight characters, plus a terminating zero that lets
    // the result be read as a string.
    const int len = EVP_EncodeBlock(b64, reinterpret_cast<const unsigned char*>("hello"), 5);
    expect(len == 8 && std::string(reinterpret_cast<char*>(b64)) == "aGVsbG8=", "Base64 encode");
    unsigned char back[16] = {};
    // The decoder counts whole groups, padding included: 8 characters give 6, of which only the
    // first five are text.
    expect(EVP_DecodeBlock(back, b64, 8) == 6 && std::memcmp(back, "hello", 5) == 0, "Base64 decode");
}

void checkWindow() {
    // Needs a page with a canvas: there this is the WebGL renderer the game draws with.
    if (!EM_ASM_INT({ return typeof document != 'undefined' && !!Module['canvas']; })) {
        std::printf("skip window and WebGL renderer: no canvas under node\n");
        return;
    }
    // Video is started only here, as main leaves it out and the software path does without it. A
    // failure counts as a skip.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("skip window and WebGL renderer: %s\n", SDL_GetError());
        return;
    }
    SDL_Window* w = SDL_CreateWindow("check", 0, 0, 64, 64, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    expect(r != nullptr, "SDL_CreateRenderer on a window", SDL_GetError());
    if (r) {
        drawAndProbe(r, "(WebGL)");
        SDL_DestroyRenderer(r);
    }
    if (w) SDL_DestroyWindow(w);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: deps_check FONT.ttf\n");
        // Status 2 marks wrong usage, apart from 1 for failed checks.
        return 2;
    }
    expect(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0, "SDL_Init");
    SDL_version v;
    SDL_GetVersion(&v);
    std::printf("SDL %d.%d.%d, SDL_ttf %d.%d.%d, %s\n", v.major, v.minor, v.patch,
                TTF_Linked_Version()->major, TTF_Linked_Version()->minor, TTF_Linked_Version()->patch,
                OpenSSL_version(OPENSSL_VERSION));
    checkGeometry();
    checkFont(argv[1]);
    checkCrypto();
    checkWindow();
    SDL_Quit();
    std::printf("%s\n", failures == 0 ? "all checks passed" : "checks failed");
    return failures == 0 ? 0 : 1;
}
