// Text through Draw2D on a software target: Latin and Japanese glyphs are drawn, glyphs are cached in
// shared atlases rather than one texture per string, and a missing font draws nothing without failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Text.h"

namespace {
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fonts::Reset();
        Screen::SetSize(240, 60);
    }
    void TearDown() override {
        Fonts::Reset();
        Screen::SetSize(750, 1334);
    }
    // Lit pixels inside and outside an output rectangle.
    static void Count(const OffscreenRenderer& out, SDL_Rect r, int& inside, int& outside) {
        inside = outside = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (out.PixelAt(x, y) != 0) ++(in ? inside : outside);
            }
    }
    // Lit pixels after drawing `text` alone over the whole 240x60 target.
    static int LitPixels(const std::string& text) {
        OffscreenRenderer out(240, 60);
        out.system().BeginScreenSpace();
        Draw2D::Text(text, {0, 0, 240, 60}, 24, Color::white());
        out.system().EndScreenSpace();
        int inside = 0, outside = 0;
        Count(out, {0, 0, 240, 60}, inside, outside);
        return inside;
    }
};

TEST_F(TextTest, JapaneseAndLatinTextIsDrawnInsideItsBox) {
    for (const std::string text : {"ループバースト", "LoopBurst", "スコア 1234"}) {
        SCOPED_TRACE(text);
        OffscreenRenderer out(240, 60);
        out.system().BeginScreenSpace();
        Draw2D::Text(text, {20, 10, 200, 40}, 24, Color::white(), TextAlign::MiddleCenter);
        out.system().EndScreenSpace();
        int inside = 0, outside = 0;
        Count(out, {20, 10, 200, 40}, inside, outside);  // box in output pixels: y from 60 - 50 to 60 - 10
        EXPECT_GT(inside, 150);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(TextTest, AlignmentPlacesTheTextInTheBox) {
    // Box (20, 10, 200, 40) in game pixels is x 20..220, y 10..50 in output pixels (y flipped).
    struct Case {
        TextAlign align;
        int expectLeft, expectRight, expectTop, expectBottom;  // -1: not checked
    } cases[] = {
        {TextAlign::UpperLeft, 20, -1, 10, -1},
        {TextAlign::MiddleRight, -1, 220, -1, -1},
        {TextAlign::LowerCenter, -1, -1, -1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        OffscreenRenderer out(240, 60);
        out.system().BeginScreenSpace();
        Draw2D::Text("ルーL", {20, 10, 200, 40}, 20, Color::white(), c.align);
        out.system().EndScreenSpace();
        int x0 = 999, x1 = -1, y0 = 999, y1 = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 240; ++x)
                if (out.PixelAt(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0);
        if (c.expectLeft >= 0) {
            EXPECT_NEAR(x0, c.expectLeft, 4);
        }
        if (c.expectRight >= 0) {
            EXPECT_NEAR(x1, c.expectRight, 4);
        }
        if (c.expectTop >= 0) {
            EXPECT_NEAR(y0, c.expectTop, 6);
        }
        if (c.expectBottom >= 0) {
            EXPECT_NEAR(y1, c.expectBottom, 6);
        }
        if (c.align == TextAlign::LowerCenter) {
            EXPECT_NEAR((x0 + x1) / 2, 120, 4);
        }
    }
}

TEST_F(TextTest, MeasureTextGrowsWithTextAndSizeAndCountsLines) {
    Vector2 kana = Draw2D::MeasureText("ループバースト", 24);
    EXPECT_GT(kana.x, 5 * 24.0f);  // seven full-width glyphs of about one em each
    EXPECT_LT(kana.x, 8 * 24.0f);
    EXPECT_GT(kana.y, 20.0f);
    EXPECT_NEAR(Draw2D::MeasureText("ループバースト", 48).x, 2 * kana.x, 0.1f * kana.x);
    Vector2 two = Draw2D::MeasureText("ループ\nバースト", 24);
    EXPECT_LT(two.x, kana.x);
    EXPECT_GT(two.y, 1.8f * kana.y);
    EXPECT_EQ(Draw2D::MeasureText("", 24).x, 0.0f);
}

TEST_F(TextTest, GlyphsAreCachedNotOneTexturePerString) {
    OffscreenRenderer out(240, 60);
    out.system().BeginScreenSpace();
    for (int i = 0; i < 200; ++i)
        Draw2D::Text("スコア " + std::to_string(i * 7919), {0, 0, 240, 60}, 24, Color::white());
    out.system().EndScreenSpace();
    EXPECT_EQ(out.system().glyphs().atlasCount(), 1);
}

// A face is opened once and set to each size asked for; what it measures at a size is what a font opened
// at that size measures, however the sizes came one after another.
TEST_F(TextTest, OneFontPerFaceMeasuresEverySizeAsAFreshOpenWould) {
    ASSERT_FALSE(Fonts::FilePath(FontFace::Japanese).empty());
    TTF_Font* first = Fonts::Get(FontFace::Japanese, 12);
    ASSERT_NE(first, nullptr);
    for (int px : {40, 12, 100, 13, 40}) {
        SCOPED_TRACE(px);
        TTF_Font* font = Fonts::Get(FontFace::Japanese, px);
        EXPECT_EQ(font, first);
        TTF_Font* fresh = TTF_OpenFont(Fonts::FilePath(FontFace::Japanese).c_str(), px);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(TTF_FontHeight(font), TTF_FontHeight(fresh));
        EXPECT_EQ(TTF_FontAscent(font), TTF_FontAscent(fresh));
        int a = 0, b = 0, x = 0;
        TTF_GlyphMetrics32(font, 0x30EB, &x, &x, &x, &x, &a);
        TTF_GlyphMetrics32(fresh, 0x30EB, &x, &x, &x, &x, &b);
        EXPECT_EQ(a, b);
        TTF_CloseFont(fresh);
    }
}

// Lit columns and rows of what is drawn: its bounding box in output pixels.
SDL_Rect Inked(const OffscreenRenderer& out) {
    int x0 = out.width(), y0 = out.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.PixelAt(x, y) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Pages are small; a glyph that cannot fit one gets a page of its own size and is drawn whole.
TEST_F(TextTest, AGlyphLargerThanAPageIsDrawnWhole) {
    Screen::SetSize(900, 900);
    OffscreenRenderer out(900, 900);
    out.system().BeginScreenSpace();
    Draw2D::Text("W", {0, 0, 900, 900}, 700, Color::white(), TextAlign::MiddleCenter);
    out.system().EndScreenSpace();
    const SDL_Rect ink = Inked(out);
    EXPECT_GT(ink.w, GlyphCache::AtlasSize);
    EXPECT_EQ(out.system().glyphs().atlasCount(), 1);
    EXPECT_GT(out.system().glyphs().atlasPixels(),
              static_cast<long>(GlyphCache::AtlasSize) * GlyphCache::AtlasSize);
}

// A text whose size animates is drawn with the glyphs of a few sizes scaled, not new glyphs every frame;
// the scaled text covers what the text at its own size covers, and a size that holds gets its own glyphs.
TEST_F(TextTest, AnAnimatedSizeScalesAFewGlyphSetsAndAHeldSizeDrawsItsOwn) {
    auto draw = [](Text& t, float scale, OffscreenRenderer& out) {
        out.system().BeginScreenSpace();
        t.DrawAt({0, 0, 240, 60}, UIMapping{0, 0, scale, scale}, Color::white());
        out.system().EndScreenSpace();
    };
    Text t;
    t.text = "AB";
    t.fontSize = 24.0f;
    OffscreenRenderer out(240, 60);
    for (int step = 0; step <= 20; ++step) draw(t, 0.5f + 0.05f * static_cast<float>(step), out);
    // Twenty-one sizes from 12 to 36 pixels: four sizes per octave cover them with about seven.
    EXPECT_LE(out.system().glyphs().glyphCount(), 2u * 8u);

    OffscreenRenderer scaled(240, 60), exact(240, 60);
    Text a, b;
    a.text = b.text = "AB";
    a.fontSize = b.fontSize = 24.0f;
    draw(a, 0.9f, scaled);
    draw(a, 1.0f, scaled);  // changed: drawn with scaled glyphs
    draw(b, 1.0f, exact);
    const SDL_Rect s = Inked(scaled), e = Inked(exact);
    EXPECT_NEAR(s.x, e.x, 2);
    EXPECT_NEAR(s.w, e.w, 3);
    EXPECT_NEAR(s.h, e.h, 3);

    const size_t before = exact.system().glyphs().glyphCount();
    draw(b, 1.0f, exact);  // held: the same glyphs again
    EXPECT_EQ(exact.system().glyphs().glyphCount(), before);
}

// One glyph as the font renders it on its own: a mask of the pixels with any coverage, cropped to them.
struct Ink {
    int w = 0, h = 0;
    std::vector<bool> lit;  // row by row
    bool At(int x, int y) const { return lit[static_cast<size_t>(y * w + x)]; }
    int RowCount(int y) const {
        int n = 0;
        for (int x = 0; x < w; ++x) n += At(x, y);
        return n;
    }
};
// Coverage of 1 / 255 blends to nothing over black in a plain copy (255 * 1 / 256 rounds down) but may show
// when scaled, so the ink is taken with (`faint`) and without it.
Ink FontInk(bool bold, int px, char ch, bool faint) {
    const uint32_t least = faint ? 1 : 2;
    Ink ink;
    TTF_Font* font = Fonts::Get(Fonts::FaceFor(bold, static_cast<uint32_t>(ch), px), px);
    SDL_Surface* s =
        font ? TTF_RenderGlyph32_Blended(font, static_cast<uint32_t>(ch), SDL_Color{255, 255, 255, 255})
             : nullptr;
    if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        if (s) SDL_FreeSurface(s);
        return ink;
    }
    auto alpha = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] >>
               24;
    };
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alpha(x, y) >= least)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ink.w = x1 - x0 + 1;
    ink.h = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.lit.push_back(alpha(x, y) >= least);
    SDL_FreeSurface(s);
    return ink;
}
Ink DrawnInk(const OffscreenRenderer& out) {
    Ink ink;
    const SDL_Rect r = Inked(out);
    if (r.w <= 0) return ink;
    ink.w = r.w;
    ink.h = r.h;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) ink.lit.push_back(out.PixelAt(x, y) != 0);
    return ink;
}

// Small glyphs keep every row and column, descenders included, at their own size and scaled from the
// glyphs of another size (an animated text). Drawn as two textured triangles in the software renderer,
// a glyph lost its last texel row: the hook of a "j", the foot of an "E".
TEST_F(TextTest, SmallGlyphsAreDrawnWholeAtTheirOwnSizeAndScaled) {
    for (float scale : {1.0f, 0.85f, 1.5f})
        for (bool bold : {false, true})
            for (int px : {8, 9, 10, 11, 12, 14, 17})
                for (char ch : std::string("gjpqyE")) {
                    SCOPED_TRACE(testing::Message()
                                 << "'" << ch << "' " << px << " px, bold " << bold << ", scale " << scale);
                    const Ink font = FontInk(bold, px, ch, false), all = FontInk(bold, px, ch, true);
                    ASSERT_GT(font.h, 0);
                    OffscreenRenderer out(240, 60);
                    out.system().BeginScreenSpace();
                    Draw2D::Text(std::string(1, ch), {0, 0, 240, 60}, static_cast<float>(px) * scale,
                                 Color::white(), TextAlign::MiddleCenter, bold, static_cast<float>(px));
                    out.system().EndScreenSpace();
                    const Ink drawn = DrawnInk(out);
                    if (scale == 1.0f) {
                        ASSERT_EQ(drawn.w, font.w);
                        ASSERT_EQ(drawn.h, font.h);
                        EXPECT_EQ(drawn.lit, font.lit);  // pixel for pixel
                        continue;
                    }
                    // Scaled by nearest texels: as tall and wide as the glyph scaled, give or take the
                    // rounding of its edges, and the bottom row is the glyph's own bottom row.
                    auto between = [scale](int n, int least, int most) {
                        return n >= static_cast<float>(least) * scale - 1.0f &&
                               n <= static_cast<float>(most) * scale + 1.0f;
                    };
                    EXPECT_PRED3(between, drawn.h, font.h, all.h);
                    EXPECT_PRED3(between, drawn.w, font.w, all.w);
                    EXPECT_PRED3(between, drawn.RowCount(drawn.h - 1), font.RowCount(font.h - 1),
                                 all.RowCount(all.h - 1));
                }
}

TEST_F(TextTest, MissingFontsDrawNothingAndMeasureZero) {
    Fonts::SetFontFiles("/nonexistent/regular.ttf", "", "");
    EXPECT_EQ(LitPixels("LoopBurst ループ"), 0);
    EXPECT_EQ(Draw2D::MeasureText("LoopBurst", 24).x, 0.0f);
}

TEST_F(TextTest, LatinFontWithoutJapaneseFallbackStillDrawsLatin) {
    // Only the Latin face: kana are skipped, Latin letters still come out.
    Fonts::SetFontFiles(Fonts::FilePath(FontFace::Regular), "", "");
    ASSERT_FALSE(Fonts::FilePath(FontFace::Regular).empty());
    EXPECT_GT(LitPixels("AB"), 50);
}

TEST(Draw2DWithoutTarget, CallsReturnAtOnce) {
    ASSERT_FALSE(Draw2D::Active());
    Draw2D::FillRect({0, 0, 10, 10}, Color::white());
    Draw2D::Text("ループ", {0, 0, 10, 10}, 12, Color::white());
    Draw2D::SetClip({0, 0, 1, 1});
    Draw2D::ClearClip();
    EXPECT_GT(Draw2D::MeasureText("ループ", 12).x, 0.0f);  // layout still works headless
}
}  // namespace
