#include "scenes/GameSceneSetup.h"

#include <utility>
#include <vector>

#include "board/KeyFeeder.h"
#include "board/Puzzle.h"
#include "game/BoardCursor.h"
#include "game/BoardFrame.h"
#include "game/BoardFraming.h"
#include "game/CubeAnimation.h"
#include "game/GameCamera.h"
#include "game/GameLayout.h"
#include "game/GameScene.h"
#include "game/GameView.h"
#include "game/OptionView.h"
#include "game/PauseView.h"
#include "game/PlaneBack.h"
#include "game/PopupScore.h"
#include "game/RecordCelebration.h"
#include "game/ReplayView.h"
#include "game/ResultView.h"
#include "pieces/PuzzlePiecePrefab.h"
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
#include "platform/ui/UIPicture.h"
#include "rules/PuzzleConst.h"
#include "scenes/BoardSetup.h"
#include "scenes/OptionViewSetup.h"
#include "scenes/ViewLayout.h"
#include "services/SceneNames.h"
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
constexpr float PopupFontSize = 34.0f;
// The result's two buttons share one label size: five Japanese characters ("タイトルへ") must keep a
// margin inside a 250-unit button.
constexpr float ResultButtonFont = 40.0f;
constexpr Color PopupOutline = Color::Hex(0x10132a);
// The well behind the pieces: it shows between them instead of the sky.
constexpr Color BoardWell = Color::Hex(0x12162f);
// How much of its colour a decor cube shows: they stay in the shade behind the board.
constexpr float DecorShade = 0.45f;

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

Prefab PopupScorePrefab() {
    return Prefab{"PopupScore", [](GameObject& root) {
                      auto* rt = root.AddComponent<RectTransform>();
                      rt->sizeDelta = {220.0f, 60.0f};
                      auto* text = root.AddComponent<Text>();
                      // Small enough that the pop-ups of neighbouring pieces keep a gap between them,
                      // outlined so that they read on every piece colour.
                      text->fontSize = PopupFontSize;
                      text->bold = true;
                      text->color = UIStyle::TextLight;
                      text->outlineColor = PopupOutline;
                      text->outlineWidth = 3.0f;
                      root.AddComponent<PopupScore>();
                  }};
}

// A big caption on a dark band, with its "In" (grows in from large and bounces into place) and "Out"
// (rises and fades away) clips; the pose applies to the band and the words together. A caption that
// follows another (`follows`) waits in its "In" clip until the one before has gone: "Out" is over in its
// first half, so two captions never share the screen.
GameObject* Telop(Transform* canvas, const char* name, const char* text, Color color, bool follows) {
    RectTransform* root = UIBuilder::CreateRect(canvas, name, {0.5f, 0.5f}, {0.0f, 120.0f}, {760.0f, 220.0f});
    UIBuilder::CreateImage(root->transform(), "Band", {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 200.0f},
                           Color{UIStyle::Track.r, UIStyle::Track.g, UIStyle::Track.b, 0.82f})
        ->raycastTarget = false;
    // The words keep a margin to the screen's sides; a long one is drawn smaller to fit.
    Text* t = Label(root->transform(), "Label", text, {0.5f, 0.5f}, {0.0f, 0.0f}, {680.0f, 220.0f}, 150.0f,
                    color, TextAlign::MiddleCenter, true);
    t->shadowColor = Color{0.0f, 0.0f, 0.0f, 0.55f};
    t->shadowOffset = {6.0f, -6.0f};
    auto* player = root->gameObject()->AddComponent<AnimationPlayer>();
    constexpr float InTime = 0.45f, OutTime = 0.3f, OutGone = 0.15f;
    const float inStart = follows ? OutGone : 0.0f;
    player->AddClip(AnimationPlayer::PoseClip("In", InTime, UIPose{{0.0f, 0.0f}, 2.4f, 0.0f},
                                              UIPose{{0.0f, 0.0f}, 1.0f, 1.0f}, Ease::OutBack, inStart));
    player->AddClip(AnimationPlayer::PoseClip("Out", OutTime, UIPose{{0.0f, 0.0f}, 1.0f, 1.0f},
                                              UIPose{{0.0f, 90.0f}, 0.7f, 0.0f}, Ease::InQuad, 0.0f,
                                              OutGone));
    return root->gameObject();
}

// The HUD: the score card at the top (score, remaining seconds, speed factor, pause button, time bar) and
// below it the row of a chain's read-outs (combo count on the left, bonus time and bombs on the right). Both
// stand on the opaque band above the board, so the pieces dropping in never pass behind a read-out.
// Everything but the pop-ups sits under one rectangle, "Hud", which the layout moves down as one on tall
// screens; `hud` receives it and `hudLowest` the read-out whose bottom edge is the HUD's.
GameView* BuildHud(Transform* canvas, Camera* camera, RectTransform** hud, RectTransform** hudLowest) {
    auto* view = ViewLayout::CreateView<GameView>(canvas, "GameView");
    RectTransform* panel = ViewLayout::CreatePanel<GameView>(canvas, "GamePanel");
    // The HUD keeps clear of a notch or rounded corners.
    panel->gameObject()->AddComponent<UISafeAreaBounds>();
    Transform* p = panel->transform();
    GameView::Parts parts;
    parts.camera = camera;
    parts.popupRootObject = UIBuilder::CreateStretched(p, "PopupRoot")->gameObject();
    parts.popupScorePrefab = PopupScorePrefab();
    *hud = UIBuilder::CreateStretched(p, "Hud");
    p = (*hud)->transform();

    Image* card = UIBuilder::CreateImage(p, "ScoreCard", {0.5f, 1.0f}, {0.0f, -20.0f}, {710.0f, 200.0f},
                                         UIStyle::Panel, 30.0f);
    Transform* c = card->transform();
    Label(c, "ScoreLabel", TextTable::Get(TextId::HudScore), {0.0f, 1.0f}, {34.0f, -16.0f}, {240.0f, 40.0f},
          28.0f, UIStyle::TextMuted, TextAlign::MiddleLeft, true);
    parts.textScoreValue = Label(c, "ScoreValue", "0", {0.0f, 1.0f}, {30.0f, -52.0f}, {380.0f, 84.0f}, 72.0f,
                                 UIStyle::TextLight, TextAlign::MiddleLeft, true);
    parts.textTimeScale = Label(c, "TimeScale", "", {1.0f, 1.0f}, {-164.0f, -16.0f}, {230.0f, 40.0f}, 30.0f,
                                UIStyle::Secondary, TextAlign::MiddleRight, true);
    parts.textTimeLeft = Label(c, "TimeLeft", "", {1.0f, 1.0f}, {-164.0f, -56.0f}, {230.0f, 76.0f}, 56.0f,
                               TimeLeftColor, TextAlign::MiddleRight, true);
    parts.buttonPause = UIBuilder::CreateButton(c, "ButtonPause", "II", {1.0f, 1.0f}, {-24.0f, -24.0f},
                                                {112.0f, 112.0f}, UIStyle::Secondary, 48.0f);
    UIBuilder::CreateImage(c, "TimeGageTrack", {0.0f, 0.0f}, {30.0f, 24.0f}, {650.0f, 26.0f}, UIStyle::Track,
                           13.0f);
    parts.imageTimeGage = UIBuilder::CreateImage(c, "TimeGage", {0.0f, 0.0f}, {30.0f, 24.0f}, {650.0f, 26.0f},
                                                 UIStyle::Primary, 13.0f);
    parts.imageTimeGage->raycastTarget = false;
    parts.timeGageWarningColor = Warning;
    // The card is kept as a picture between changes of its texts; the gauge and the running clock of the
    // last seconds change every frame and are drawn over it.
    card->gameObject()->AddComponent<UIPicture>();
    parts.imageTimeGage->gameObject()->AddComponent<UIPicture>()->live = true;
    parts.textTimeLeft->gameObject()->AddComponent<UIPicture>()->live = true;

    // The chain's read-outs. The bonus and the bombs slide in from 50 units to the right of their places,
    // which leave that much room to the screen's edge.
    parts.textComboValue = Label(p, "ComboValue", "", {0.0f, 1.0f}, {36.0f, -236.0f}, {170.0f, 110.0f}, 96.0f,
                                 UIStyle::Primary, TextAlign::MiddleRight, true);
    CentrePivot(RectOf(parts.textComboValue));
    parts.textComboUnits =
        Label(p, "ComboUnits", TextTable::Get(TextId::HudCombo), {0.0f, 1.0f}, {214.0f, -272.0f},
              {220.0f, 56.0f}, 40.0f, UIStyle::TextLight, TextAlign::MiddleLeft, true);
    CentrePivot(RectOf(parts.textComboUnits));
    parts.imageBonusTime = UIBuilder::CreateImage(p, "BonusImage", {1.0f, 1.0f}, {-84.0f, -240.0f},
                                                  {200.0f, 72.0f}, UIStyle::Primary, 36.0f);
    parts.imageBonusTime->raycastTarget = false;
    parts.textBonusTime = Label(p, "BonusTime", "", {1.0f, 1.0f}, {-84.0f, -240.0f}, {200.0f, 72.0f}, 46.0f,
                                UIStyle::Track, TextAlign::MiddleCenter, true);
    parts.textBonusTime->shadowColor = Color::clear();
    parts.textBurstCount = Label(p, "BurstCount", "", {1.0f, 1.0f}, {-84.0f, -318.0f}, {240.0f, 52.0f}, 38.0f,
                                 BombColor, TextAlign::MiddleRight, true);
    *hudLowest = RectOf(parts.textBurstCount);
    view->SetParts(std::move(parts));
    return view;
}

// The controls of a replay, along the bottom where the banner is while a round plays (a replay shows none).
ReplayView* BuildReplay(Transform* canvas) {
    auto* view = ViewLayout::CreateView<ReplayView>(canvas, "ReplayView");
    RectTransform* panel = ViewLayout::CreatePanel<ReplayView>(canvas, "ReplayPanel");
    panel->gameObject()->AddComponent<UISafeAreaBounds>();
    Transform* p = panel->transform();
    Image* bar = UIBuilder::CreateImage(p, "ReplayBar", {0.5f, 0.0f}, {0.0f, 16.0f}, {720.0f, 120.0f},
                                        UIStyle::Panel, 30.0f);
    Transform* b = bar->transform();
    ReplayView::Parts parts;
    parts.textCaption =
        Label(b, "ReplayCaption", TextTable::Get(TextId::ReplayCaption), {0.0f, 0.5f}, {24.0f, 0.0f},
              {200.0f, 60.0f}, 34.0f, UIStyle::Primary, TextAlign::MiddleLeft, true);
    parts.buttonPause =
        UIBuilder::CreateButton(b, "ButtonReplayPause", TextTable::Get(TextId::ReplayPause), {0.0f, 0.5f},
                                {226.0f, 4.0f}, {180.0f, 84.0f}, UIStyle::Secondary, 30.0f);
    parts.buttonFast =
        UIBuilder::CreateButton(b, "ButtonReplayFast", TextTable::Get(TextId::ReplayFast), {0.0f, 0.5f},
                                {420.0f, 4.0f}, {110.0f, 84.0f}, UIStyle::Secondary, 34.0f);
    parts.buttonLeave =
        UIBuilder::CreateButton(b, "ButtonReplayLeave", TextTable::Get(TextId::ReplayLeave), {1.0f, 0.5f},
                                {-20.0f, 4.0f}, {150.0f, 84.0f}, UIStyle::Primary, 30.0f);
    view->SetParts(parts);
    return view;
}

Button* MenuButton(Transform* parent, const char* name, const char* label, float y, Color color) {
    return UIBuilder::CreateButton(parent, name, label, {0.5f, 1.0f}, {0.0f, y}, {460.0f, 104.0f}, color,
                                   44.0f);
}

PauseView* BuildPause(Transform* canvas) {
    auto* view = ViewLayout::CreateView<PauseView>(canvas, "PauseView");
    RectTransform* panel = ViewLayout::CreatePanel<PauseView>(canvas, "PausePanel");
    ViewLayout::AddBackdrop(panel);
    // Clear of the 300 x 250 placeholder that shows below it while paused, on the shortest screens too.
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 225.0f}, {600.0f, 730.0f});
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
    auto* view = ViewLayout::CreateView<ResultView>(canvas, "ResultView");
    RectTransform* panel = ViewLayout::CreatePanel<ResultView>(canvas, "ResultPanel");
    ViewLayout::AddBackdrop(panel);
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 190.0f}, {640.0f, 660.0f});
    Label(c, "Title", TextTable::Get(TextId::ResultTitle), {0.5f, 1.0f}, {0.0f, -36.0f}, {560.0f, 100.0f},
          72.0f, UIStyle::TextLight, TextAlign::MiddleCenter, true);
    Label(c, "ScoreLabel", TextTable::Get(TextId::ResultScore), {0.5f, 1.0f}, {0.0f, -136.0f},
          {400.0f, 44.0f}, 32.0f, UIStyle::TextMuted, TextAlign::MiddleCenter, true);
    ResultView::Parts parts;
    parts.textScore = Label(c, "Score", "0", {0.5f, 1.0f}, {0.0f, -180.0f}, {600.0f, 130.0f}, 116.0f,
                            UIStyle::Primary, TextAlign::MiddleCenter, true);
    // The new-record mark sits between the score and the best, inside the card; it celebrates when it
    // comes on.
    parts.textNewRecord =
        Label(c, "NewRecord", TextTable::Get(TextId::ResultNewRecord), {0.5f, 1.0f}, {0.0f, -312.0f},
              {560.0f, 64.0f}, 50.0f, BombColor, TextAlign::MiddleCenter, true);
    parts.textNewRecord->outlineColor = UIStyle::Track;
    parts.textNewRecord->outlineWidth = 4.0f;
    parts.textNewRecord->shadowColor = Color::clear();
    CentrePivot(RectOf(parts.textNewRecord));
    parts.textNewRecord->gameObject()->AddComponent<RecordCelebration>();
    parts.textHighScore = Label(c, "HighScore", "", {0.5f, 1.0f}, {0.0f, -380.0f}, {600.0f, 50.0f}, 36.0f,
                                UIStyle::TextMuted, TextAlign::MiddleCenter);
    // Where a ranked round stands online, and on the page its link to share.
    parts.textOnline = Label(c, "Online", "", {0.5f, 1.0f}, {0.0f, -436.0f}, {600.0f, 40.0f}, 28.0f,
                             UIStyle::TextLight, TextAlign::MiddleCenter);
    parts.buttonShare =
        UIBuilder::CreateButton(c, "ButtonShare", TextTable::Get(TextId::ResultShare), {1.0f, 1.0f},
                                {-24.0f, -432.0f}, {130.0f, 46.0f}, Color::Hex(0x3f4a86), 24.0f);
    parts.buttonShare->gameObject()->SetActive(false);
    parts.buttonRetry =
        UIBuilder::CreateButton(c, "ButtonRetry", TextTable::Get(TextId::ResultRetry), {0.5f, 0.0f},
                                {-140.0f, 60.0f}, {250.0f, 110.0f}, UIStyle::Primary, ResultButtonFont);
    parts.buttonTitle =
        UIBuilder::CreateButton(c, "ButtonTitle", TextTable::Get(TextId::ResultTitleButton), {0.5f, 0.0f},
                                {140.0f, 60.0f}, {250.0f, 110.0f}, UIStyle::Secondary, ResultButtonFont);
    view->SetParts(parts);
    return view;
}

// A dark well behind the board's pieces: it shows between them instead of the sky.
void AddWell(Puzzle* puzzle) {
    GameObject* well = GameObject::Create("BoardWell", puzzle->transform());
    well->transform()->SetLocalPosition({0.0f, (BoardFraming::Top + BoardFraming::Bottom) * 0.5f, 0.55f});
    well->transform()->SetLocalScale({BoardFraming::Right - BoardFraming::Left + 0.3f,
                                      BoardFraming::Top - BoardFraming::Bottom + 0.3f, 1.0f});
    auto* r = well->AddComponent<MeshRenderer>();
    r->mesh = MeshShape::Quad;
    r->lit = false;
    r->material()->color = BoardWell;
}

// Pattern-coloured cubes drifting far behind the board, small and in the shade, in the margins beside it:
// decor that stays back and never reads as a piece. GameLayout places them through the camera.
std::vector<GameLayout::Spot> CreateCubes() {
    struct Cube {
        Vector2 where;  // x: 0..1 of the screen's width; y: 0..1 from the board's bottom edge to its top
        float depth;    // distance in front of the camera
        float size;
        int pattern;
    };
    const Cube cubes[] = {
        {{0.05f, 0.86f}, 30.0f, 0.7f, 0},  {{0.95f, 0.70f}, 34.0f, 0.6f, 1},
        {{0.04f, 0.38f}, 32.0f, 0.65f, 2}, {{0.96f, 0.30f}, 36.0f, 0.7f, 3},
        {{0.05f, 0.08f}, 28.0f, 0.55f, 4}, {{0.95f, 0.04f}, 31.0f, 0.6f, 5},
    };
    std::vector<GameLayout::Spot> spots;
    GameObject* root = GameObject::Create("Cubes");
    for (const Cube& c : cubes) {
        // The layout moves the spot; the cube bobs about it.
        GameObject* spot = GameObject::Create("CubeSpot", root->transform());
        GameObject* cube = GameObject::Create("Cube", spot->transform());
        cube->transform()->SetLocalScale({c.size, c.size, c.size});
        auto* r = cube->AddComponent<MeshRenderer>();
        // The shade: a grey texture under the pattern colour.
        r->material()->mainTexture = PuzzleBlockFaceTexture(DecorShade);
        cube->AddComponent<CubeAnimation>()->_pattern = c.pattern;
        spots.push_back(GameLayout::Spot{spot->transform(), c.where, c.depth});
    }
    return spots;
}
}  // namespace

void GameSceneSetup::Setup(Scene&) {
    // Run on its own (--scene Game in a test harness without the start-up hook), the scene still needs the
    // persistent managers.
    if (!SimpleTouchManager::Instance() && SceneManager::IsRegistered(SceneNames::Initialize) &&
        !SceneManager::GetSceneByName(SceneNames::Initialize))
        SceneManager::LoadScene(SceneNames::Initialize, LoadSceneMode::Additive);

    GameObject* camObj = GameObject::Create("Main Camera");
    auto* camera = camObj->AddComponent<Camera>();
    camera->fieldOfView = BoardFraming::FieldOfView;
    camera->backgroundColor = SkyTop;
    GameCamera* gameCamera = camObj->AddComponent<GameCamera>();

    // The sky, square to the look and far behind the decor (GameLayout keeps it there).
    GameObject* back = GameObject::Create("PlaneBack");
    back->transform()->SetLocalScale({40.0f, 60.0f, 1.0f});
    auto* backRenderer = back->AddComponent<MeshRenderer>();
    backRenderer->mesh = MeshShape::Quad;
    backRenderer->lit = false;
    backRenderer->material()->color = SkyTop;
    backRenderer->material()->SetColor(PlaneBack::ShaderBottomColor, SkyBottom);
    auto* planeBack = back->AddComponent<PlaneBack>();
    planeBack->SetOverlapColor(Warning);

    Puzzle* puzzle = BoardSetup::Create().puzzle;
    // Keys and game controllers play the board through a cursor of their own, fresh on every board.
    KeyFeeder::Instance().Reset();
    BoardControls::Add(&KeyFeeder::Instance());
    BoardCursor::Create(puzzle->transform());

    Canvas* canvas = UIBuilder::CreateCanvas("GameCanvas", CanvasDrawOrder);
    Transform* ct = canvas->transform();
    GameLayout::Parts layout;
    GameView* gameView = BuildHud(ct, camera, &layout.hud, &layout.hudLowest);
    AddWell(puzzle);
    layout.camera = camera;
    layout.gameCamera = gameCamera;
    layout.sky = back->transform();
    layout.puzzle = puzzle;
    layout.frame = GameObject::Create("BoardFrame")->AddComponent<BoardFrame>();
    layout.cubes = CreateCubes();
    auto* gameLayout = GameObject::Create("GameLayout")->AddComponent<GameLayout>();
    gameLayout->SetParts(std::move(layout));
    GameObject* telopReady =
        Telop(ct, "TelopReady", TextTable::Get(TextId::CaptionReady), UIStyle::TextLight, false);
    GameObject* telopGo = Telop(ct, "TelopGo", TextTable::Get(TextId::CaptionGo), UIStyle::Primary, true);
    GameObject* telopFinish =
        Telop(ct, "TelopFinish", TextTable::Get(TextId::CaptionFinish), UIStyle::Secondary, false);
    PauseView* pauseView = BuildPause(ct);
    ResultView* resultView = BuildResult(ct);
    OptionView* optionView = OptionViewSetup::Create(ct);
    ReplayView* replayView = BuildReplay(ct);

    auto* scene = GameObject::Create("GameScene")->AddComponent<GameScene>();
    scene->SetParts(GameScene::Parts{puzzle, gameView, pauseView, resultView, optionView, planeBack,
                                     telopReady, telopGo, telopFinish, replayView});
}

GameScene* GameSceneSetup::Find() { return FindFirstActive<GameScene>(); }
