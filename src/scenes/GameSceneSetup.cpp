#include "scenes/GameSceneSetup.h"

#include <cmath>

#include "board/KeyFeeder.h"
#include "board/Puzzle.h"
#include "game/BoardCursor.h"
#include "game/CubeAnimation.h"
#include "game/GameCamera.h"
#include "game/GameScene.h"
#include "game/GameView.h"
#include "game/OptionView.h"
#include "game/PauseView.h"
#include "game/PlaneBack.h"
#include "game/PopupScore.h"
#include "game/ResultView.h"
#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Prefab.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/AnimationPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "rules/PuzzleConst.h"
#include "scenes/BoardSetup.h"
#include "scenes/OptionViewSetup.h"
#include "services/SimpleTouchManager.h"
#include "services/TextTable.h"
#include "services/UISafeAreaBounds.h"

namespace {
constexpr int CanvasDrawOrder = 100;
constexpr Color SkyTop = Color::Hex(0x232a52);
constexpr Color SkyBottom = Color::Hex(0x3b2f6b);
constexpr Color Warning = Color::Hex(0xd8344f);
constexpr Color TimeLeftColor = Color::Hex(0xff6b7d);
constexpr Color BombColor = Color::Hex(0xffd166);
constexpr Color Backdrop{0.02f, 0.03f, 0.08f, 0.72f};
// The camera aims a little above the board's centre, so the board sits below the HUD and its read-outs.
constexpr Vector3 CameraTarget{0.0f, PuzzleConst::OffsetY * 0.5f + 0.9f, 0.0f};
constexpr float CameraFieldOfView = 68.0f;

// Moves a rectangle's pivot to its centre while keeping its anchor: animations scale about the centre.
void CentrePivot(RectTransform* rt) {
    Vector2 shift{(0.5f - rt->pivot.x) * rt->sizeDelta.x, (0.5f - rt->pivot.y) * rt->sizeDelta.y};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = rt->anchoredPosition + shift;
}
RectTransform* RectOf(Component* c) { return c->GetComponent<RectTransform>(); }

Text* Label(Transform* parent, const char* name, const std::string& text, Vector2 anchor, Vector2 pos,
            Vector2 size, float fontSize, Color color, TextAlign align = TextAlign::MiddleCenter,
            bool bold = false) {
    Text* t = UIBuilder::CreateText(parent, name, text, anchor, pos, size, fontSize, color, align);
    t->bold = bold;
    t->shadowColor = UIStyle::Shadow;
    t->shadowOffset = {3.0f, -3.0f};
    return t;
}

// A dimmed backdrop that takes every press that misses the panel's controls.
void AddBackdrop(Transform* panel) {
    UIBuilder::CreateImage(panel, "Backdrop", {0.5f, 0.5f}, {0.0f, 0.0f}, {4000.0f, 4000.0f}, Backdrop);
}

Prefab PopupScorePrefab() {
    return Prefab{"PopupScore", [](GameObject& root) {
                      auto* rt = root.AddComponent<RectTransform>();
                      rt->sizeDelta = {220.0f, 60.0f};
                      auto* text = root.AddComponent<Text>();
                      text->fontSize = 40.0f;
                      text->bold = true;
                      text->color = UIStyle::TextLight;
                      text->shadowColor = Color{0.0f, 0.0f, 0.0f, 0.6f};
                      text->shadowOffset = {3.0f, -3.0f};
                      root.AddComponent<PopupScore>();
                  }};
}

// A big caption on a dark band, with its "In" (grows in from large and bounces into place) and "Out"
// (rises and fades away) clips; the pose applies to the band and the words together.
GameObject* Telop(Transform* canvas, const char* name, const char* text, Color color) {
    RectTransform* root = UIBuilder::CreateRect(canvas, name, {0.5f, 0.5f}, {0.0f, 120.0f}, {760.0f, 220.0f});
    UIBuilder::CreateImage(root->transform(), "Band", {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 200.0f},
                           Color{UIStyle::Track.r, UIStyle::Track.g, UIStyle::Track.b, 0.82f})
        ->raycastTarget = false;
    Text* t = Label(root->transform(), "Label", text, {0.5f, 0.5f}, {0.0f, 0.0f}, {740.0f, 220.0f}, 150.0f,
                    color, TextAlign::MiddleCenter, true);
    t->shadowColor = Color{0.0f, 0.0f, 0.0f, 0.55f};
    t->shadowOffset = {6.0f, -6.0f};
    auto* player = root->gameObject()->AddComponent<AnimationPlayer>();
    player->AddClip(AnimationPlayer::PoseClip("In", 0.45f, UIPose{{0.0f, 0.0f}, 2.4f, 0.0f},
                                              UIPose{{0.0f, 0.0f}, 1.0f, 1.0f}, Ease::OutBack));
    player->AddClip(AnimationPlayer::PoseClip("Out", 0.3f, UIPose{{0.0f, 0.0f}, 1.0f, 1.0f},
                                              UIPose{{0.0f, 90.0f}, 0.7f, 0.0f}, Ease::InQuad));
    return root->gameObject();
}

GameView* BuildHud(Transform* canvas, Camera* camera) {
    GameObject* viewObj = GameObject::Create("GameView", canvas);
    viewObj->AddComponent<RectTransform>()->Stretch();
    auto* view = viewObj->AddComponent<GameView>();

    RectTransform* panel = UIBuilder::CreateStretched(canvas, "GamePanel");
    panel->gameObject()->AddComponent<UIElement>(GameView::ElementCategory, GameView::ElementName);
    // The HUD keeps clear of a notch or rounded corners.
    panel->gameObject()->AddComponent<UISafeAreaBounds>();
    Transform* p = panel->transform();
    GameView::Parts parts;
    parts.camera = camera;
    // Pop-ups first, so the read-outs stay readable over them.
    parts.popupRootObject = UIBuilder::CreateStretched(p, "PopupRoot")->gameObject();
    parts.popupScorePrefab = PopupScorePrefab();

    Image* card =
        UIBuilder::CreateImage(p, "ScoreCard", {0.5f, 1.0f}, {0.0f, -20.0f}, {710.0f, 200.0f},
                               Color{UIStyle::Panel.r, UIStyle::Panel.g, UIStyle::Panel.b, 0.92f}, 30.0f);
    Transform* c = card->transform();
    Label(c, "ScoreLabel", TextTable::Get(TextId::HudScore), {0.0f, 1.0f}, {34.0f, -16.0f}, {240.0f, 40.0f},
          28.0f, UIStyle::TextMuted, TextAlign::MiddleLeft, true);
    parts.textScoreValue = Label(c, "ScoreValue", "0", {0.0f, 1.0f}, {30.0f, -52.0f}, {380.0f, 84.0f}, 72.0f,
                                 UIStyle::TextLight, TextAlign::MiddleLeft, true);
    parts.textTimeLeft = Label(c, "TimeLeft", "", {1.0f, 1.0f}, {-164.0f, -56.0f}, {230.0f, 76.0f}, 56.0f,
                               TimeLeftColor, TextAlign::MiddleRight, true);
    parts.buttonPause = UIBuilder::CreateButton(c, "ButtonPause", "II", {1.0f, 1.0f}, {-24.0f, -24.0f},
                                                {112.0f, 112.0f}, UIStyle::Secondary, 48.0f);
    UIBuilder::CreateImage(c, "TimeGageTrack", {0.0f, 0.0f}, {30.0f, 24.0f}, {650.0f, 26.0f}, UIStyle::Track,
                           13.0f);
    parts.imageTimeGage = UIBuilder::CreateImage(c, "TimeGage", {0.0f, 0.0f}, {30.0f, 24.0f}, {650.0f, 26.0f},
                                                 UIStyle::Primary, 13.0f);
    parts.imageTimeGage->raycastTarget = false;

    parts.textTimeScale = Label(p, "TimeScale", "", {1.0f, 1.0f}, {-34.0f, -228.0f}, {240.0f, 50.0f}, 36.0f,
                                UIStyle::Secondary, TextAlign::MiddleRight, true);
    parts.textComboValue = Label(p, "ComboValue", "", {0.0f, 1.0f}, {28.0f, -226.0f}, {170.0f, 110.0f}, 96.0f,
                                 UIStyle::Primary, TextAlign::MiddleRight, true);
    CentrePivot(RectOf(parts.textComboValue));
    parts.textComboUnits =
        Label(p, "ComboUnits", TextTable::Get(TextId::HudCombo), {0.0f, 1.0f}, {206.0f, -262.0f},
              {220.0f, 56.0f}, 40.0f, UIStyle::TextLight, TextAlign::MiddleLeft, true);
    CentrePivot(RectOf(parts.textComboUnits));
    parts.imageBonusTime = UIBuilder::CreateImage(p, "BonusImage", {1.0f, 1.0f}, {-30.0f, -286.0f},
                                                  {200.0f, 72.0f}, UIStyle::Primary, 36.0f);
    parts.imageBonusTime->raycastTarget = false;
    parts.textBonusTime = Label(p, "BonusTime", "", {1.0f, 1.0f}, {-30.0f, -286.0f}, {200.0f, 72.0f}, 46.0f,
                                UIStyle::TextLight, TextAlign::MiddleCenter, true);
    parts.textBurstCount = Label(p, "BurstCount", "", {1.0f, 1.0f}, {-30.0f, -366.0f}, {240.0f, 52.0f}, 38.0f,
                                 BombColor, TextAlign::MiddleRight, true);
    view->SetParts(std::move(parts));
    return view;
}

Button* MenuButton(Transform* parent, const char* name, const char* label, float y, Color color) {
    return UIBuilder::CreateButton(parent, name, label, {0.5f, 1.0f}, {0.0f, y}, {460.0f, 104.0f}, color,
                                   44.0f);
}

PauseView* BuildPause(Transform* canvas) {
    GameObject* viewObj = GameObject::Create("PauseView", canvas);
    viewObj->AddComponent<RectTransform>()->Stretch();
    auto* view = viewObj->AddComponent<PauseView>();
    RectTransform* panel = UIBuilder::CreateStretched(canvas, "PausePanel");
    panel->gameObject()->AddComponent<UIElement>(PauseView::ElementCategory, PauseView::ElementName);
    AddBackdrop(panel->transform());
    // Clear of the 300 x 250 placeholder that shows below it while paused, on the shortest screens too.
    Image* card = UIBuilder::CreateImage(panel->transform(), "Card", {0.5f, 0.5f}, {0.0f, 225.0f},
                                         {600.0f, 730.0f}, UIStyle::Panel, 36.0f);
    Transform* c = card->transform();
    Label(c, "Title", TextTable::Get(TextId::PauseTitle), {0.5f, 1.0f}, {0.0f, -40.0f}, {560.0f, 100.0f},
          72.0f, UIStyle::TextLight, TextAlign::MiddleCenter, true);
    PauseView::Parts parts;
    parts.buttonBack =
        MenuButton(c, "ButtonBack", TextTable::Get(TextId::PauseResume), -180.0f, UIStyle::Primary);
    parts.buttonRetry =
        MenuButton(c, "ButtonRetry", TextTable::Get(TextId::PauseRetry), -304.0f, UIStyle::Secondary);
    parts.buttonOption =
        MenuButton(c, "ButtonOption", TextTable::Get(TextId::PauseOption), -428.0f, UIStyle::Secondary);
    parts.buttonTitle =
        MenuButton(c, "ButtonTitle", TextTable::Get(TextId::PauseTitleButton), -552.0f, UIStyle::Secondary);
    view->SetParts(parts);
    return view;
}

ResultView* BuildResult(Transform* canvas) {
    GameObject* viewObj = GameObject::Create("ResultView", canvas);
    viewObj->AddComponent<RectTransform>()->Stretch();
    auto* view = viewObj->AddComponent<ResultView>();
    RectTransform* panel = UIBuilder::CreateStretched(canvas, "ResultPanel");
    panel->gameObject()->AddComponent<UIElement>(ResultView::ElementCategory, ResultView::ElementName);
    AddBackdrop(panel->transform());
    Image* card = UIBuilder::CreateImage(panel->transform(), "Card", {0.5f, 0.5f}, {0.0f, 200.0f},
                                         {640.0f, 680.0f}, UIStyle::Panel, 36.0f);
    Transform* c = card->transform();
    Label(c, "Title", TextTable::Get(TextId::ResultTitle), {0.5f, 1.0f}, {0.0f, -40.0f}, {560.0f, 100.0f},
          72.0f, UIStyle::TextLight, TextAlign::MiddleCenter, true);
    Label(c, "ScoreLabel", TextTable::Get(TextId::ResultScore), {0.5f, 1.0f}, {0.0f, -150.0f},
          {400.0f, 44.0f}, 32.0f, UIStyle::TextMuted, TextAlign::MiddleCenter, true);
    ResultView::Parts parts;
    parts.textScore = Label(c, "Score", "0", {0.5f, 1.0f}, {0.0f, -196.0f}, {600.0f, 130.0f}, 116.0f,
                            UIStyle::Primary, TextAlign::MiddleCenter, true);
    parts.textHighScore = Label(c, "HighScore", "", {0.5f, 1.0f}, {0.0f, -330.0f}, {600.0f, 50.0f}, 36.0f,
                                UIStyle::TextMuted, TextAlign::MiddleCenter);
    parts.textNewRecord =
        Label(c, "NewRecord", TextTable::Get(TextId::ResultNewRecord), {0.5f, 1.0f}, {0.0f, -392.0f},
              {600.0f, 64.0f}, 50.0f, BombColor, TextAlign::MiddleCenter, true);
    parts.buttonRetry =
        UIBuilder::CreateButton(c, "ButtonRetry", TextTable::Get(TextId::ResultRetry), {0.5f, 0.0f},
                                {-140.0f, 60.0f}, {250.0f, 110.0f}, UIStyle::Primary, 44.0f);
    parts.buttonTitle =
        UIBuilder::CreateButton(c, "ButtonTitle", TextTable::Get(TextId::ResultTitleButton), {0.5f, 0.0f},
                                {140.0f, 60.0f}, {250.0f, 110.0f}, UIStyle::Secondary, 44.0f);
    view->SetParts(parts);
    return view;
}

// Pattern-coloured cubes drifting in the margins of the view, behind the board's plane, placed through the
// camera where it will stand so that they frame the board on any screen shape.
void BuildCubes(const Camera& camera) {
    struct Spot {
        Vector2 viewport;  // 0..1 of the screen, origin bottom-left
        float depth;       // distance in front of the camera
        float size;
        int pattern;
    };
    const Spot spots[] = {
        {{0.10f, 0.73f}, 15.0f, 1.1f, 0}, {{0.90f, 0.70f}, 17.0f, 1.0f, 1}, {{0.04f, 0.40f}, 16.0f, 1.2f, 2},
        {{0.97f, 0.46f}, 18.0f, 1.1f, 3}, {{0.14f, 0.11f}, 14.0f, 0.9f, 4}, {{0.88f, 0.12f}, 15.0f, 1.2f, 5},
    };
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    GameObject* root = GameObject::Create("Cubes");
    for (const Spot& s : spots) {
        GameObject* cube = GameObject::Create("Cube", root->transform());
        cube->transform()->SetLocalPosition(
            camera.ScreenToWorldPoint({s.viewport.x * w, s.viewport.y * h, s.depth}));
        cube->transform()->SetLocalScale({s.size, s.size, s.size});
        cube->AddComponent<MeshRenderer>();
        cube->AddComponent<CubeAnimation>()->_pattern = s.pattern;
    }
}
}  // namespace

void GameSceneSetup::Setup(Scene&) {
    // Run on its own (--scene Game in a test harness without the start-up hook), the scene still needs the
    // persistent managers.
    if (!SimpleTouchManager::Instance() && SceneManager::IsRegistered("Initialize") &&
        !SceneManager::GetSceneByName("Initialize"))
        SceneManager::LoadScene("Initialize", LoadSceneMode::Additive);

    GameObject* camObj = GameObject::Create("Main Camera");
    auto* camera = camObj->AddComponent<Camera>();
    camera->fieldOfView = CameraFieldOfView;
    camera->backgroundColor = SkyTop;
    GameCamera* gameCamera = camObj->AddComponent<GameCamera>();
    // Turned once towards the board's centre from the default place; GameCamera moves it back along the
    // same slant on narrow screens.
    {
        Vector3 d = CameraTarget - gameCamera->_defPosition;
        float yaw = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
        float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Mathf::Rad2Deg;
        camObj->transform()->SetEulerAngles({pitch, yaw, 0.0f});
        camObj->transform()->SetPosition(gameCamera->CalcDesignPosition(
            static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
    }

    GameObject* back = GameObject::Create("PlaneBack");
    back->transform()->SetPosition({4.0f, 3.6f, 16.0f});
    back->transform()->SetEulerAngles(camObj->transform()->eulerAngles());
    back->transform()->SetLocalScale({40.0f, 44.0f, 1.0f});
    auto* backRenderer = back->AddComponent<MeshRenderer>();
    backRenderer->mesh = MeshShape::Quad;
    backRenderer->lit = false;
    backRenderer->material()->color = SkyTop;
    backRenderer->material()->SetColor(PlaneBack::ShaderBottomColor, SkyBottom);
    auto* planeBack = back->AddComponent<PlaneBack>();
    planeBack->SetOverlapColor(Warning);

    BuildCubes(*camera);

    Puzzle* puzzle = BoardSetup::Create().puzzle;
    // Keys and game controllers play the board through a cursor of their own, fresh on every board.
    KeyFeeder::Instance().Reset();
    BoardControls::Add(&KeyFeeder::Instance());
    BoardCursor::Create(puzzle->transform());

    Canvas* canvas = UIBuilder::CreateCanvas("GameCanvas", CanvasDrawOrder);
    Transform* ct = canvas->transform();
    GameView* gameView = BuildHud(ct, camera);
    GameObject* telopReady =
        Telop(ct, "TelopReady", TextTable::Get(TextId::CaptionReady), UIStyle::TextLight);
    GameObject* telopGo = Telop(ct, "TelopGo", TextTable::Get(TextId::CaptionGo), UIStyle::Primary);
    GameObject* telopFinish =
        Telop(ct, "TelopFinish", TextTable::Get(TextId::CaptionFinish), UIStyle::Secondary);
    PauseView* pauseView = BuildPause(ct);
    ResultView* resultView = BuildResult(ct);
    OptionView* optionView = OptionViewSetup::Create(ct);

    auto* scene = GameObject::Create("GameScene")->AddComponent<GameScene>();
    scene->SetParts(GameScene::Parts{puzzle, gameView, pauseView, resultView, optionView, planeBack,
                                     telopReady, telopGo, telopFinish});
}

GameScene* GameSceneSetup::Find() { return FindFirstActive<GameScene>(); }
