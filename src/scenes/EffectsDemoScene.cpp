#include "scenes/EffectsDemoScene.h"

#include <vector>

#include "effects/EffectManager.h"
#include "pieces/PieceLook.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/render/MeshBurst.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"

namespace {

constexpr int Columns = 6;
constexpr int Rows = 5;
constexpr float Pitch = 1.05f;
constexpr float BlockSize = 0.94f;
constexpr float Loop = 1.5f;
// Where the pieces start their effects, relative to the block (in front of it, a hair to the left).
const Vector3 EffectOffset{-0.02f, 0.0f, -0.6f};

// Runs the showcase: a timed script of bursts, restarted every `Loop` seconds.
class EffectsDemo : public Component {
public:
    struct Block {
        GameObject* view = nullptr;
        MeshRenderer* renderer = nullptr;
        MeshBurst* burst = nullptr;
        // The piece's position in the board's frame. The effect manager is a child of the board
        // with no offset, so Break can pass it on directly.
        Vector3 local{};
        int pattern = 0;
    };
    // Stored row by row from the bottom, the order At expects: cell (4, 1) is index 1 * 6 + 4 =
    // 10.
    std::vector<Block> blocks;
    EffectManager* manager = nullptr;

protected:
    void Start() override {
        // Must come before the first Break, since Setup leaves the manager uninitialised.
        manager->Initialize();
        Reset();
    }
    void Update() override {
        _time += Time::deltaTime();
        if (_time >= Loop) {
            // Subtracting keeps the overshoot, so the rhythm does not drift: 1.52 carries on at
            // 0.02. The steps below are separate ifs, so one long frame can still play several of
            // them in order.
            _time -= Loop;
            _step = 0;
            Reset();
        }
        // A line of three breaks first, then a bomb takes its neighbours with it.
        if (_step == 0 && _time >= 0.05f) {
            for (int x = 0; x < 3; ++x) Break(x, 1, false);
            ++_step;
        }
        if (_step == 1 && _time >= 0.12f) {
            Break(4, 1, true);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) Break(4 + dx, 1 + dy, false);
            ++_step;
        }
        // Then a second line, with a particle burst in its middle.
        if (_step == 2 && _time >= 0.2f) {
            // This call is given a world position, whereas Break passes board-local ones.
            manager->CreateBreakParticleEffect(At(3, 3)->view->transform()->position() + EffectOffset);
            for (int x = 2; x < 5; ++x) Break(x, 3, false);
            ++_step;
        }
        // Comes after the script, so effects started in this frame are already there for the
        // manager's update.
        manager->ManagedUpdate();
    }

private:
    Block* At(int x, int y) {
        if (x < 0 || x >= Columns || y < 0 || y >= Rows) return nullptr;
        return &blocks[static_cast<size_t>(y * Columns + x)];
    }
    void Break(int x, int y, bool bomb) {
        Block* b = At(x, y);
        if (!b || !b->view->activeSelf()) return;
        if (bomb)
            manager->CreateBomberEffect(b->local + EffectOffset);
        else
            manager->CreateImpactEffect(b->local + EffectOffset);
        b->renderer->SetEnabled(false);
        b->burst->SetLifetime(0.6f);
        b->burst->Burst(b->view);
    }
    void Reset() {
        for (Block& b : blocks) {
            b.view->SetActive(true);
            b.renderer->SetEnabled(true);
            b.renderer->material()->color = PieceLook::PatternColors[b.pattern];
        }
    }

    float _time = 0.0f;
    int _step = 0;
};

}  // namespace

namespace EffectsDemoScene {

void Setup(Scene&) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition(Vector3{0.0f, 0.0f, -10.0f});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5.6f;
    camera->backgroundColor = Color{0.035f, 0.04f, 0.085f, 1.0f};

    // The board and the effect manager share one frame, as in the game scene.
    GameObject* board = GameObject::Create("Board");
    board->transform()->SetPosition(Vector3{-Pitch * 2.5f, -Pitch * 2.0f, 0.0f});
    GameObject* effects = GameObject::Create("EffectManager", board->transform());
    auto* manager = effects->AddComponent<EffectManager>();

    GameObject* demoObj = GameObject::Create("EffectsDemo");
    auto* demo = demoObj->AddComponent<EffectsDemo>();
    demo->manager = manager;
    // Patterns laid out so neighbours differ, like a fresh board.
    const int layout[Rows][Columns] = {
        {0, 1, 2, 3, 4, 5}, {2, 3, 4, 4, 4, 0}, {4, 5, 0, 1, 2, 3}, {1, 1, 1, 5, 0, 2}, {3, 4, 5, 0, 1, 2},
    };
    for (int y = 0; y < Rows; ++y) {
        for (int x = 0; x < Columns; ++x) {
            GameObject* piece = GameObject::Create("Piece", board->transform());
            Vector3 local{static_cast<float>(x) * Pitch, static_cast<float>(y) * Pitch, 0.0f};
            piece->transform()->SetLocalPosition(local);
            GameObject* view = GameObject::Create("View", piece->transform());
            view->transform()->SetLocalScale(Vector3{BlockSize, BlockSize, BlockSize});
            EffectsDemo::Block b;
            b.view = view;
            b.renderer = view->AddComponent<MeshRenderer>();
            b.burst = view->AddComponent<MeshBurst>();
            b.local = local;
            b.pattern = layout[Rows - 1 - y][x];
            b.renderer->material()->color = PieceLook::PatternColors[b.pattern];
            demo->blocks.push_back(b);
        }
    }
}

}  // namespace EffectsDemoScene
