#include "scenes/LogoSceneSetup.h"

#include "pieces/PieceLook.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "rules/PuzzleConst.h"
#include "services/CameraExpand2D.h"
#include "services/ScreenMonitor.h"
#include "services/TextTable.h"
#include "shell/LogoScene.h"

namespace {
constexpr float Tile = 64.0f;
constexpr float TileGap = 14.0f;
}  // namespace

void LogoSceneSetup::CreateBackdrop() {
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = ScreenMonitor::DesignOrthographicSize;
    cam->backgroundColor = BackdropBottom;
    camObj->AddComponent<CameraExpand2D>();  // the whole design width stays in view on narrow screens

    // Wide enough for any screen shape at that camera size.
    GameObject* back = GameObject::Create("Backdrop");
    // With the camera at z -10 and the quad at z 20, the space around z 0 stays free for a scene's
    // own objects, such as the title's cubes, in front of the gradient.
    back->transform()->SetLocalPosition({0.0f, 0.0f, 20.0f});
    // An orthographic size is half the visible height, so doubling it gives the full height; the
    // factor 1.6 is spare for narrow screens, where keeping the design width in view makes the
    // camera show more height.
    back->transform()->SetLocalScale({40.0f, ScreenMonitor::DesignOrthographicSize * 2.0f * 1.6f, 1.0f});
    auto* mr = back->AddComponent<MeshRenderer>();
    mr->mesh = MeshShape::Quad;
    mr->lit = false;
    mr->material()->color = BackdropTop;
    mr->material()->SetColor("_BottomColor", BackdropBottom);
}

void LogoSceneSetup::Setup(Scene&) {
    CreateBackdrop();

    Canvas* canvas = UIBuilder::CreateCanvas("LogoCanvas", 0);
    Transform* root = canvas->transform();
    const Vector2 mid{0.5f, 0.5f};

    // A row of the six piece colours, as they sit on the board.
    RectTransform* row =
        UIBuilder::CreateRect(root, "Pieces", mid, {0.0f, 170.0f}, {6.0f * Tile + 5.0f * TileGap, Tile});
    for (int i = 0; i < PuzzleConst::PatternMax; ++i) {
        float x = (static_cast<float>(i) - 2.5f) * (Tile + TileGap);
        Image* shadow = UIBuilder::CreateImage(row->transform(), "Shadow", mid, {x + 4.0f, -6.0f},
                                               {Tile, Tile}, Color{0.0f, 0.0f, 0.0f, 0.35f}, 14.0f);
        shadow->raycastTarget = false;
        Image* tile = UIBuilder::CreateImage(row->transform(), "Piece", mid, {x, 0.0f}, {Tile, Tile},
                                             PieceLook::PatternColors[i], 14.0f);
        tile->raycastTarget = false;
        Image* shine = UIBuilder::CreateImage(tile->transform(), "Shine", {0.5f, 1.0f}, {0.0f, -10.0f},
                                              {Tile - 20.0f, 10.0f}, Color{1.0f, 1.0f, 1.0f, 0.35f}, 5.0f);
        shine->raycastTarget = false;
    }

    Text* name = UIBuilder::CreateText(root, "Name", TextTable::Get(TextId::GameName), mid, {0.0f, 30.0f},
                                       {740.0f, 150.0f}, 112.0f);
    name->bold = true;
    name->shadowColor = Color{0.0f, 0.0f, 0.0f, 0.5f};
    name->shadowOffset = {5.0f, -6.0f};
    Text* kana = UIBuilder::CreateText(root, "Kana", TextTable::Get(TextId::GameNameKana), mid,
                                       {0.0f, -70.0f}, {740.0f, 60.0f}, 44.0f, Color::Hex(0xffc37a));
    kana->bold = true;
    UIBuilder::CreateText(root, "Tagline", TextTable::Get(TextId::Tagline), mid, {0.0f, -140.0f},
                          {740.0f, 44.0f}, 30.0f, UIStyle::TextMuted);

    GameObject::Create("LogoScene")->AddComponent<LogoScene>();
}
