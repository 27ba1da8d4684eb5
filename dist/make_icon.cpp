// Draws the desktop icon: a rounded dark tile holding a 3 x 3 block of the game's pieces, the middle row
// slid half a cell with its end piece wrapping round, and a burst on the matched column.
//   lb_make_icon OUT_DIR SIZE...   writes OUT_DIR/SIZE/loopburst.png for every size
// A size written mSIZE is the maskable form (OUT_DIR/SIZE/loopburst-maskable.png) that a phone's home
// screen cuts to its own shape: the dark face fills the square and the pieces keep inside the middle
// circle every shape leaves whole.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
// The maskable icon's picture against the plain one: its pieces' block (88 % of the size) then spans 55 %,
// within the safe circle's 0.4 radius (a square of side 0.566).
constexpr float MaskableScale = 0.625f;

struct Rgb {
    float r, g, b;
};

// Coverage of the rounded rectangle [x0,x1]x[y0,y1] with corner radius r at pixel centre (px, py).
float RoundedCoverage(float px, float py, float x0, float y0, float x1, float y1, float r) {
    float cx = std::clamp(px, x0 + r, x1 - r);
    float cy = std::clamp(py, y0 + r, y1 - r);
    float d = std::hypot(px - cx, py - cy) - r;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

void Blend(float* dst, Rgb c, float a) {
    dst[0] = dst[0] * (1.0f - a) + c.r * a;
    dst[1] = dst[1] * (1.0f - a) + c.g * a;
    dst[2] = dst[2] * (1.0f - a) + c.b * a;
    dst[3] = dst[3] * (1.0f - a) + a;
}

bool DrawIcon(int size, const std::string& path, bool maskable) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const float n = static_cast<float>(size);
    const Rgb background{0.10f, 0.12f, 0.20f};
    const Rgb colours[6] = {{0.93f, 0.27f, 0.32f}, {0.98f, 0.72f, 0.20f}, {0.35f, 0.80f, 0.38f},
                            {0.25f, 0.60f, 0.95f}, {0.70f, 0.42f, 0.92f}, {0.96f, 0.55f, 0.78f}};
    // Rows from the top; the middle row is the one being slid.
    const int grid[3][3] = {{0, 3, 2}, {4, 3, 1}, {5, 3, 0}};
    const float margin = n * 0.06f, cell = (n - 2.0f * margin) / 3.0f, gap = cell * 0.08f;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < size; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float c[4] = {0, 0, 0, 0};
            if (maskable) {
                // The whole square is face; the picture is drawn smaller about the middle, so that its
                // corners stay inside the safe circle (four tenths of the size from the middle).
                Blend(c, background, 1.0f);
                px = (px - n * 0.5f) / MaskableScale + n * 0.5f;
                py = (py - n * 0.5f) / MaskableScale + n * 0.5f;
            } else {
                Blend(c, background, RoundedCoverage(px, py, 0, 0, n, n, n * 0.18f));
            }
            for (int gy = 0; gy < 3; ++gy)
                for (int gx = 0; gx < 3; ++gx) {
                    float slide = gy == 1 ? cell * 0.35f : 0.0f;
                    float x0 = margin + static_cast<float>(gx) * cell + gap + slide;
                    float y0 = margin + static_cast<float>(gy) * cell + gap;
                    float x1 = x0 + cell - 2.0f * gap, y1 = y0 + cell - 2.0f * gap;
                    float r = cell * 0.16f;
                    Rgb col = colours[grid[gy][gx]];
                    // Lit from the upper left, as in the game.
                    float shade = 1.05f - 0.25f * ((py - y0) / (y1 - y0));
                    Rgb lit{std::min(1.0f, col.r * shade), std::min(1.0f, col.g * shade),
                            std::min(1.0f, col.b * shade)};
                    Blend(c, lit, RoundedCoverage(px, py, x0, y0, x1, y1, r) * (gx == 1 ? 1.0f : 0.92f));
                    // The piece pushed off the right edge shows again at the left.
                    if (gy == 1 && gx == 2)
                        Blend(c, lit, RoundedCoverage(px + 3.0f * cell, py, x0, y0, x1, y1, r));
                }
            // A white burst ring round the matched middle column.
            float d = std::hypot(px - n * 0.5f, py - n * 0.5f);
            float ring = std::clamp(1.0f - std::fabs(d - n * 0.40f) / (n * 0.018f), 0.0f, 1.0f);
            float inside = maskable ? 1.0f : RoundedCoverage(px, py, 0, 0, n, n, n * 0.18f);
            Blend(c, Rgb{1.0f, 1.0f, 1.0f}, ring * 0.55f * inside);
            for (int k = 0; k < 4; ++k)
                row[x * 4 + k] = static_cast<Uint8>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const bool maskable = argv[i][0] == 'm';
        int size = std::atoi(argv[i] + (maskable ? 1 : 0));
        if (size < 16 || size > 1024) return 2;
        std::string path = std::string(argv[1]) + "/" + std::to_string(size) +
                           (maskable ? "/loopburst-maskable.png" : "/loopburst.png");
        if (!DrawIcon(size, path, maskable)) {
            std::fprintf(stderr, "lb_make_icon: cannot write %s: %s\n", path.c_str(), SDL_GetError());
            return 1;
        }
    }
    return 0;
}
