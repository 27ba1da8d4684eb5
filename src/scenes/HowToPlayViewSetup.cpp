#include "scenes/HowToPlayViewSetup.h"

#include "effects/GeneratedArt.h"
#include "pieces/PatternSymbol.h"
#include "pieces/PieceLook.h"
#include "pieces/PuzzlePiecePrefab.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "rules/PuzzleConst.h"
#include "scenes/ViewLayout.h"
#include "services/TextTable.h"
#include "shell/HowToPlayView.h"
#include "shell/RatePromptDialog.h"

namespace {
constexpr Vector2 Mid{0.5f, 0.5f};
constexpr float CardWidth = 680.0f;
// Rows are 128 tall on a step of 146, which leaves 18 units between them. The sixth starts at -128
// - 5 * 146 = -858.
constexpr float ItemTop = -128.0f;
constexpr float ItemStep = 146.0f;
constexpr float PictureWidth = 190.0f;
// Beside a well at 24 and a gap of 24, the text starts at 238 and ends at 658, inside the card's
// 680.
constexpr float LineWidth = 420.0f;
constexpr float LineFontSize = 27.0f;
constexpr float TileSize = 36.0f;

// Stops a decorative image from taking touches, and returns it so that the call can wrap a
// creation.
Image* Quiet(Image* image) {
    image->raycastTarget = false;
    return image;
}

struct Picture {
    Transform* root;
    HowToPlayView::Parts* parts;
    int* symbolCount;

    // A block of `pattern` at `at` (from the picture's centre), with its symbol over it.
    Image* Tile(Vector2 at, int pattern, float size = TileSize, float alpha = 1.0f) {
        Color c = PieceLook::PatternColors[pattern];
        c.a = alpha;
        Image* tile = Quiet(UIBuilder::CreateImage(root, "Tile", Mid, at, {size, size}, c, size * 0.2f));
        if (*symbolCount < static_cast<int>(parts->symbols.size())) {
            Image* symbol = Quiet(UIBuilder::CreateImage(tile->transform(), "Symbol", Mid, {0.0f, 0.0f},
                                                         {size * 0.62f, size * 0.62f}, Color::white()));
            symbol->SetSprite(PatternSymbol::ForPattern(pattern));
            parts->symbols[static_cast<size_t>((*symbolCount)++)] = symbol;
        }
        return tile;
    }
    Text* Glyph(Vector2 at, const char* text, float size, Color color = UIStyle::TextLight) {
        Text* t =
            UIBuilder::CreateText(root, "Glyph", text, Mid, at, {PictureWidth, size + 8.0f}, size, color);
        t->bold = true;
        return t;
    }
    Image* Sprite(Vector2 at, Vector2 size, const ::Sprite* sprite, Color tint = Color::white()) {
        Image* image = Quiet(UIBuilder::CreateImage(root, "Art", Mid, at, size, tint));
        image->SetSprite(sprite);
        return image;
    }
};

// The six pictures, in the order of the lines.
// Each keeps inside its well (190 wide: 95 either side of the centre).
void DrawSlide(Picture& p) {
    const int row[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) p.Tile({-60.0f + 40.0f * static_cast<float>(i), -10.0f}, row[i]);
    p.Glyph({0.0f, 34.0f}, "→", 40.0f, UIStyle::Primary);
}
void DrawWrap(Picture& p) {
    // The last block of the row shows again at the front, pale, as the drag wraps round.
    // Five blocks: a little smaller and closer than the others' four.
    constexpr float Size = 33.0f, Pitch = 37.0f;
    // At the other pictures' size of 36 and pitch of 40, five blocks would reach 80 + 18 = 98 from
    // the centre, past the well's 95. Here they reach 74 + 16.5 = 90.5.
    p.Tile({-2.0f * Pitch, -6.0f}, 3, Size, 0.45f);
    const int row[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) p.Tile({Pitch * static_cast<float>(i - 1), -6.0f}, row[i], Size);
    p.Glyph({0.0f, 38.0f}, "↺", 40.0f, UIStyle::Secondary);
}
void DrawGroups(Picture& p) {
    for (int i = 0; i < 3; ++i) p.Tile({-60.0f + 40.0f * static_cast<float>(i), 0.0f}, 4);
    p.Tile({60.0f, 0.0f}, 5);
    // Centred at -20, on the middle of the three matching blocks, so its left edge lands exactly
    // on the well's, at -95.
    p.Sprite({-20.0f, 0.0f}, {150.0f, 110.0f}, GeneratedArt::ImpactSprite());
}
void DrawBombs(Picture& p) {
    const int grid[9] = {1, 2, 5, 0, 3, 4, 2, 1, 0};
    // Index 0 is the top left block and index 4 the centre one, where the bomb mark goes.
    for (int i = 0; i < 9; ++i)
        p.Tile({static_cast<float>(i % 3 - 1) * 32.0f, static_cast<float>(1 - i / 3) * 32.0f}, grid[i],
               28.0f);
    p.Sprite({0.0f, 0.0f}, {44.0f, 44.0f}, PuzzleBombMarkSprite());
    // Drawn faint so that the blocks under it stay readable.
    p.Sprite({0.0f, 0.0f}, {140.0f, 120.0f}, GeneratedArt::BomberSprite(), Color{1.0f, 1.0f, 1.0f, 0.3f});
}
void DrawBonus(Picture& p) {
    Quiet(
        UIBuilder::CreateImage(p.root, "Track", Mid, {0.0f, -20.0f}, {170.0f, 20.0f}, UIStyle::Track, 10.0f));
    // Centred at -30 with a width of 110, it starts at -85, the same left end as the 170 wide
    // track.
    Quiet(UIBuilder::CreateImage(p.root, "Gage", {0.5f, 0.5f}, {-30.0f, -20.0f}, {110.0f, 20.0f},
                                 UIStyle::Primary, 10.0f));
    Quiet(UIBuilder::CreateImage(p.root, "Pill", Mid, {30.0f, 22.0f}, {100.0f, 46.0f}, UIStyle::Primary,
                                 23.0f));
    p.Glyph({30.0f, 22.0f}, "+1.5", 32.0f, UIStyle::LabelDark);  // dark on orange, as in the round
}
void DrawSpeed(Picture& p) {
    p.Glyph({-20.0f, 0.0f}, "x 1.50", 40.0f, UIStyle::Secondary);
    p.Glyph({66.0f, 4.0f}, "↑", 44.0f, UIStyle::Primary);
}
}  // namespace

HowToPlayView* HowToPlayViewSetup::Create(Transform* canvas) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<HowToPlayView>(canvas, "HowToPlayView");
    RectTransform* panel = ViewLayout::CreatePanel<HowToPlayView>(canvas, "HowToPlayPanel");
    ViewLayout::AddBackdrop(panel);
    // Raised so that its foot keeps above the banner (100 units at the bottom) on the design's own shape.
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 44.0f}, {CardWidth, 1172.0f});
    UIBuilder::CreateText(c, "Title", TextTable::Get(TextId::HowToTitle), {0.5f, 1.0f}, {0.0f, -24.0f},
                          {620.0f, 90.0f}, 60.0f)
        ->bold = true;

    HowToPlayView::Parts parts;
    int symbolCount = 0;
    const TextId lines[HowToPlayView::ItemCount] = {TextId::HowToSlide,  TextId::HowToWrap,
                                                    TextId::HowToGroups, TextId::HowToBombs,
                                                    TextId::HowToBonus,  TextId::HowToSpeed};
    void (*const pictures[HowToPlayView::ItemCount])(Picture&) = {DrawSlide, DrawWrap,  DrawGroups,
                                                                  DrawBombs, DrawBonus, DrawSpeed};
    for (int i = 0; i < HowToPlayView::ItemCount; ++i) {
        const float y = ItemTop - ItemStep * static_cast<float>(i);
        RectTransform* well =
            UIBuilder::CreateRect(c, "Picture", {0.0f, 1.0f}, {24.0f, y}, {PictureWidth, 128.0f});
        Quiet(UIBuilder::CreateImage(well->transform(), "Well", Mid, {0.0f, 0.0f}, {PictureWidth, 128.0f},
                                     Color{UIStyle::Track.r, UIStyle::Track.g, UIStyle::Track.b, 0.7f},
                                     22.0f));
        Picture picture{well->transform(), &parts, &symbolCount};
        pictures[i](picture);
        Text* line = UIBuilder::CreateText(
            c, "Line", RatePromptDialog::WrapText(TextTable::Get(lines[i]), LineWidth, LineFontSize),
            {0.0f, 1.0f}, {PictureWidth + 48.0f, y}, {LineWidth, 128.0f}, LineFontSize, UIStyle::TextLight,
            TextAlign::MiddleLeft);
        parts.lines[static_cast<size_t>(i)] = line;
    }
    parts.buttonClose =
        UIBuilder::CreateButton(c, "ButtonHowToClose", TextTable::Get(TextId::HowToClose), {0.5f, 0.0f},
                                {0.0f, 36.0f}, {380.0f, 104.0f}, UIStyle::Primary, 44.0f);
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
