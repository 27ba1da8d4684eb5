#pragma once
// A single piece from the game's template under a board object at the origin, driven once per frame the
// way the board drives it (from an Update, before the tweens advance).
#include <gtest/gtest.h>

#include <functional>

#include "pieces/PuzzlePiece.h"
#include "pieces/PuzzlePiecePrefab.h"
#include "pieces/PuzzlePieceView.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Prefab.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"

struct PuzzlePieceTestAccess {
    static void SetActive(PuzzlePiece& p, bool active) { p._active = active; }
};

class PieceDriver : public Component {
public:
    PuzzlePiece* piece = nullptr;
    std::function<void()> afterUpdate;  // samples the piece right after its frame step

protected:
    void Update() override {
        if (piece) piece->ManagedUpdate();
        if (afterUpdate) afterUpdate();
    }
};

class PieceTest : public ::testing::Test {
protected:
    static constexpr float Dt = 1.0f / 60.0f;

    void SetUp() override {
        Engine::Reset();
        SceneManager::Register("PieceTest", [](Scene&) {});
        SceneManager::LoadScene("PieceTest");
        board = GameObject::Create("Board");
        driver = board->AddComponent<PieceDriver>();
        piece = Instantiate(PuzzlePiecePrefab(), board->transform())->GetComponent<PuzzlePiece>();
        view = piece->GetView();
        driver->piece = piece;
    }
    void TearDown() override { Engine::Reset(); }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(Dt);
    }
    // Steps until `done` holds (checked after each frame); returns the seconds of game time that took,
    // or -1 after `limit` seconds.
    static float StepUntil(const std::function<bool()>& done, float limit = 3.0f) {
        const float start = Time::time();
        while (Time::time() - start < limit) {
            Step();
            if (done()) return Time::time() - start;
        }
        return -1.0f;
    }
    // A piece of `pattern` resting on `pos` (no drop-in offset).
    void Place(int pattern, Vector3 pos, PieceAttribute attribute = PieceAttribute::None) {
        piece->Initialize(pattern, pos, attribute);
        piece->UpdateAnchorPos(pos);
    }
    Vector3 Drawn() const { return piece->transform()->localPosition(); }

    GameObject* board = nullptr;
    PieceDriver* driver = nullptr;
    PuzzlePiece* piece = nullptr;
    PuzzlePieceView* view = nullptr;
};

// Actions advance once per frame, so a step may end up to a frame late; never early.
#define EXPECT_AT_TIME(actual, expected)                  \
    do {                                                  \
        const float a_ = (actual);                        \
        EXPECT_GE(a_, (expected)-1e-4f);                  \
        EXPECT_LE(a_, (expected) + 1.0f / 60.0f + 1e-4f); \
    } while (0)
