#include "scenes/BoardScene.h"

#include <cstdio>
#include <string>

#include "board/Puzzle.h"
#include "effects/EffectManager.h"
#include "game/PuzzleTrace.h"
#include "game/RoundDealer.h"
#include "platform/app/Screen.h"
#include "platform/io/Trace.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/Draw2D.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ScreenDrawable.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "rules/PuzzleConst.h"
#include "scenes/BoardSetup.h"
#include "services/BgmId.h"
#include "services/SimpleSoundManager.h"
#include "services/SimpleTouchManager.h"

namespace {
// Where the camera looks from: centred on the board, a little above its middle so the board sits in
// the lower part of the portrait screen, far enough back for the whole width on a 9:16 screen.
const Vector3 CameraPosition{0.0f, 4.1f, -12.6f};
constexpr float CameraFieldOfView = 60.0f;
const Color BackgroundTop = Color::Hex(0x141a3a);
const Color BackgroundBottom = Color::Hex(0x0a3a4a);

// Tweens alive at the busiest moment of a round, with room to spare: every piece moving or flashing (a
// sequence and its two colour steps) while its fly-in still runs, plus an impact effect per cell.
constexpr int TweenReserve = 512;

int g_round = 0;

// Runs the persistent services in the order every reader relies on: the touch state first, then sound.
class ServiceDriver : public Component {
protected:
    void Update() override {
        if (SimpleTouchManager* touch = SimpleTouchManager::Instance()) touch->ManagedUpdate();
        if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->ManagedUpdate();
    }
};

// One round on the board: always active while it lasts, closed when the time is up, followed by a new
// round (a fresh load of the scene) after a short pause.
class BoardRound : public ScreenDrawable, public Puzzle::IListener {
public:
    Puzzle* puzzle = nullptr;
    EffectManager* effects = nullptr;

    bool IsActive() override { return true; }
    void OnUpdateTime(float time, float) override {
        _time = time;
        if (time <= 0.0f) _timeUp = true;
    }
    void OnChangeTimeScale(float) override {}
    void OnUpdateScore(int32_t score, int32_t, Vector3) override { _score = score; }
    void OnUpdateCombo(int32_t) override {}
    void OnFinishCombo(int32_t, int32_t, float) override {}

    void DrawScreen() override {
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        const float u = h / 800.0f;
        char line[64];
        if (_finished)
            std::snprintf(line, sizeof line, "TIME UP   SCORE %d", static_cast<int>(_score));
        else
            std::snprintf(line, sizeof line, "TIME %4.1f   SCORE %d", static_cast<double>(_time),
                          static_cast<int>(_score));
        _text.assign(line);  // reserved: drawing a frame allocates nothing
        Draw2D::Text(_text, Rect{0.0f, h - 70.0f * u, w, 44.0f * u}, 30.0f * u, Color::white(),
                     TextAlign::MiddleCenter, true);
    }

protected:
    void Awake() override { _text.reserve(64); }
    void Start() override {
        BoardScene::EnsureServices();
        ++g_round;
        if (Trace::enabled()) Trace::Write("round_start", {{"round", g_round}});
        effects->Initialize();
        _trace.Attach(this, puzzle);
        puzzle->SetRoundSeed(RoundDealer::NextSeed());
        puzzle->Initialize(&_trace);
        _trace.WriteSnapshot("setup");
        _time = puzzle->GetTime();
        puzzle->PlayStart();
        if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlayBgm(BgmId::Game);
    }
    void Update() override {
        puzzle->ManagedUpdate();
        if (_timeUp && !_finished) {
            // Closed after the board's own frame, not from inside its report.
            _finished = true;
            puzzle->PlayFinish();
            if (Trace::enabled())
                Trace::Write("round_end", {{"round", g_round}, {"score", puzzle->GetScore()}});
        }
        effects->ManagedUpdate();
        if (_finished) {
            _pause += Time::deltaTime();
            if (_pause >= BoardScene::RoundPause && !_reloading) {
                _reloading = true;
                SceneManager::LoadScene(BoardScene::Name);
            }
        }
    }

private:
    PuzzleTrace _trace;
    float _time = 0.0f;
    int32_t _score = 0;
    bool _timeUp = false;
    bool _finished = false;
    bool _reloading = false;
    float _pause = 0.0f;
    std::string _text;
};
}  // namespace

BoardScene::Board BoardScene::CreateBoard() {
    Board board;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition(CameraPosition);
    board.camera = cam->AddComponent<Camera>();
    board.camera->fieldOfView = CameraFieldOfView;
    board.camera->backgroundColor = BackgroundTop;

    Tweens::Reserve(TweenReserve);
    const BoardSetup::Objects objects = BoardSetup::Create();
    board.puzzle = objects.puzzle;
    board.effects = objects.effects;
    return board;
}

void BoardScene::EnsureServices() {
    // Either one existing means a start-up scene made them and drives them.
    if (SimpleTouchManager::Instance() || SimpleSoundManager::Instance()) return;
    GameObject* services = GameObject::Create("Services");
    services->AddComponent<SimpleTouchManager>();
    services->AddComponent<SimpleSoundManager>();
    services->AddComponent<ServiceDriver>();
    GameObject::DontDestroyOnLoad(services);
}

void BoardScene::Setup(Scene&) {
    const Board board = CreateBoard();

    // A plain gradient behind the board, far enough back to fill the view.
    GameObject* back = GameObject::Create("Backdrop");
    back->transform()->SetPosition(Vector3{0.0f, CameraPosition.y, 14.0f});
    back->transform()->SetLocalScale(Vector3{36.0f, 40.0f, 1.0f});
    auto* backRenderer = back->AddComponent<MeshRenderer>();
    backRenderer->mesh = MeshShape::Quad;
    backRenderer->lit = false;
    backRenderer->material()->color = BackgroundTop;
    backRenderer->material()->SetColor("_BottomColor", BackgroundBottom);

    GameObject* round = GameObject::Create("BoardRound");
    auto* controller = round->AddComponent<BoardRound>();
    controller->puzzle = board.puzzle;
    controller->effects = board.effects;
}
