// The piece's actions and their timelines, driven frame by frame at 60 frames per second.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "PieceFixture.h"
#include "effects/EffectManager.h"
#include "effects/GeneratedArt.h"
#include "effects/ObjectPool.h"
#include "pieces/PieceLook.h"
#include "platform/io/Trace.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/time/Tween.h"
#include "services/SeId.h"
#include "services/SimpleSoundManager.h"

namespace {

using Action = PuzzlePiece::Action;

bool Near(Color a, Color b, float eps = 1e-4f) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
           std::fabs(a.a - b.a) < eps;
}

struct Sample {
    float time;
    Action action;
    Color color;
    float scale;
    bool exploded;
    bool active;
};

TEST_F(PieceTest, BreakRunsMoveFlashFadeBurstAndErase) {
    const Vector3 cell{0.525f, 3.15f, 0.0f};
    Place(1, cell);
    const Color blue = PieceLook::PatternColors[1];
    view->UpdateMaterialAlpha(1, 0.3f);  // as if it had been fading at the board's edge
    piece->Broken(0.0f, 0);
    piece->DoMoveRestore();

    std::vector<Sample> samples;
    const float start = Time::time();
    for (int i = 0; i < 60; ++i) {
        Step();
        samples.push_back({Time::time() - start, piece->GetAction(), view->GetMaterialColor(),
                           view->transform()->localScale().x, view->IsExploded(), piece->IsActive()});
    }
    auto firstTime = [&](auto pred) {
        for (const Sample& s : samples)
            if (pred(s)) return s.time;
        return -1.0f;
    };

    // Each action makes its tween in a frame's Update, and a tween counts from the frame after the one that
    // made it: the move ends 0.2 s after its first frame, the flash-and-fade takes its 24 whole frames.
    const float moved = firstTime([](const Sample& s) { return s.action != Action::Move; });
    const float burst = firstTime([](const Sample& s) { return s.exploded; });
    EXPECT_NEAR(moved, 0.2f + Dt, 1e-4f);
    EXPECT_NEAR(burst - moved, 0.4f + Dt, 1e-4f) << "the Break action starts in the frame after the move";
    EXPECT_AT_TIME(firstTime([](const Sample& s) { return !s.active; }) - burst, 0.2f);

    for (const Sample& s : samples) {
        // Full size again for the whole flash, whatever the edge fade had left.
        if (s.action == Action::Break && s.time > 0.25f) {
            EXPECT_FLOAT_EQ(s.scale, 1.0f) << s.time;
        }
        // Flushed to white 0.2 s into the flash, then down to half the pattern colour (alpha 0.5 included).
        if (std::fabs(s.time - (moved + Dt + 0.2f)) < 0.001f) {
            EXPECT_TRUE(Near(s.color, Color::white(), 1e-3f)) << s.time;
        }
        if (s.action == Action::Break && s.time > moved + Dt + 0.22f) {
            EXPECT_LT(s.color.a, 1.0f);
            EXPECT_GE(s.color.a, 0.5f);
            EXPECT_GE(s.color.r, blue.r * 0.5f);
        }
    }
    // The burst shows the plain pattern colour; the piece ends idle and inactive, ready for clean-up.
    EXPECT_TRUE(Near(samples.back().color, blue));
    EXPECT_EQ(samples.back().action, Action::Idle);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_FALSE(view->GetRenderer()->enabled());
}

TEST_F(PieceTest, CleanupWaitsOutTheFragmentsAfterErase) {
    Place(0, Vector3{});
    EXPECT_TRUE(piece->ManagedCleanup()) << "a piece never erased may go back at once";
    piece->Broken(0.0f, 0);
    piece->DoMoveRestore();
    ASSERT_GT(StepUntil([&] { return !piece->IsActive(); }), 0.0f);

    // 0.6 - 0.2 in single precision: one unit in the last place above 0.4f.
    EXPECT_EQ(piece->GetCleanupTime(), 0.40000004f);
    EXPECT_GT(piece->GetCleanupTime(), 0.4f);
    int falses = 0;
    for (;;) {
        Step();
        if (piece->ManagedCleanup()) break;
        ++falses;
        ASSERT_LT(falses, 100);
    }
    EXPECT_EQ(falses, 24);  // 24 frames of 1/60 s reach 0.40000004
}

TEST_F(PieceTest, BreakDelayWaitsOnGameTimeAndStandsStillWhilePaused) {
    Place(2, Vector3{});
    piece->Broken(0.3f, 1);
    piece->DoMoveRestore();
    ASSERT_GT(StepUntil([&] { return piece->GetAction() == Action::Break; }), 0.0f);

    const Color green = PieceLook::PatternColors[2];
    Step(6);  // 0.1 s into the delay
    const float delayLeft = piece->GetBrokenDelay();
    EXPECT_NEAR(delayLeft, 0.2f, 0.02f);

    Time::SetTimeScale(0.0f);
    Step(120);
    EXPECT_EQ(piece->GetBrokenDelay(), delayLeft);
    EXPECT_EQ(view->GetMaterialColor(), green);
    Time::SetTimeScale(1.0f);

    // The flash begins once the rest of the 0.3 s has passed.
    const float t = StepUntil([&] { return !Near(view->GetMaterialColor(), green); });
    EXPECT_AT_TIME(t, delayLeft + Dt);
    EXPECT_FALSE(view->IsExploded());
}

TEST_F(PieceTest, BreakStartsTheEffectOfItsKind) {
    GameObject* fx = GameObject::Create("EffectManager", board->transform());
    auto* manager = fx->AddComponent<EffectManager>();
    manager->Initialize();

    struct Case {
        PieceAttribute attribute;
        const Sprite* sprite;
    };
    const Case cases[] = {{PieceAttribute::None, GeneratedArt::ImpactSprite()},
                          {PieceAttribute::Bomb, GeneratedArt::BomberSprite()}};
    for (const Case& c : cases) {
        const Vector3 cell{-1.575f, 2.1f, 0.0f};
        Place(3, cell, c.attribute);
        piece->Broken(0.0f, 0);
        piece->DoMoveRestore();
        const int before = manager->GetActiveEffectCount();
        ASSERT_GT(StepUntil([&] { return manager->GetActiveEffectCount() > before; }), 0.0f);
        EXPECT_EQ(manager->GetActiveEffectCount(), before + 1) << "exactly one effect per break";
        GameObject* effect = nullptr;
        for (GameObject* o : manager->GetBombEffectPool()->GetObjects())
            if (o->activeSelf()) effect = o;
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetComponent<SpriteRenderer>()->sprite, c.sprite);
        const Vector3 p = effect->transform()->localPosition();
        EXPECT_FLOAT_EQ(p.x, cell.x - 0.02f);
        EXPECT_FLOAT_EQ(p.y, cell.y);
        EXPECT_FLOAT_EQ(p.z, -0.6f);
        ASSERT_GT(StepUntil([&] { return piece->IsIdle(); }), 0.0f);
        for (int guard = 0; manager->GetActiveEffectCount() > 0 && guard < 120; ++guard) {
            Step();
            manager->ManagedUpdate();
        }
        ASSERT_EQ(manager->GetActiveEffectCount(), 0);
    }
}

TEST_F(PieceTest, AnAlreadyBurstViewIsNotBurstAgainButStillErases) {
    Place(4, Vector3{});
    piece->Broken(0.0f, 0);
    piece->DoMoveRestore();
    ASSERT_GT(StepUntil([&] { return piece->GetAction() == Action::Break; }), 0.0f);
    Step(3);
    view->Explode(PuzzlePiece::ExplodeTimeout);
    ASSERT_GT(StepUntil([&] { return piece->GetAction() == Action::Erase; }), 0.0f);
    // The completion skipped the reset to the full pattern colour: the fade's last value stays.
    EXPECT_TRUE(Near(view->GetMaterialColor(), PieceLook::PatternColors[4] * 0.5f));
    ASSERT_GT(StepUntil([&] { return !piece->IsActive(); }), 0.0f);
}

TEST_F(PieceTest, MatchPitchRisesWithTheComboAndTopsOut) {
    const struct {
        int combo;
        float pitch;
    } cases[] = {{0, 1.0f}, {1, 1.05f}, {3, 1.15f}, {6, 1.3f}, {7, 1.35f}, {20, 1.35f}, {-1, 1.35f}};
    for (const auto& c : cases) EXPECT_EQ(PuzzlePiece::MatchPitch(c.combo), c.pitch) << c.combo;
}

TEST_F(PieceTest, EachStepOfABreakAsksForItsOwnSoundAndPitch) {
    auto* sound = GameObject::Create("Sound")->AddComponent<SimpleSoundManager>();
    // The manager starts (or, without clips, drops) one request per frame; the trace shows each with its
    // pitch.
    driver->afterUpdate = [sound] { sound->ManagedUpdate(); };
    using Played = std::vector<std::pair<int, float>>;
    const int slide = static_cast<int>(SeId::PanelSlide), match = static_cast<int>(SeId::PanelMatch);
    const int impact = static_cast<int>(SeId::PanelImpact), burst = static_cast<int>(SeId::PanelBreak);
    const struct {
        const char* name;
        PieceAttribute attribute;
        int combo;
        bool burstAlready;  // the view burst before the flash ended
        Played expected;
    } cases[] = {
        {"first wave", PieceAttribute::None, 0, false, {{slide, 1.0f}, {match, 1.0f}, {burst, 1.0f}}},
        {"seventh wave", PieceAttribute::None, 6, false, {{slide, 1.0f}, {match, 1.3f}, {burst, 1.0f}}},
        {"late wave", PieceAttribute::None, 20, false, {{slide, 1.0f}, {match, 1.35f}, {burst, 1.0f}}},
        {"bomb, whatever its wave",
         PieceAttribute::Bomb,
         6,
         false,
         {{slide, 1.0f}, {impact, 1.0f}, {burst, 1.0f}}},
        {"already burst: no second burst sound",
         PieceAttribute::None,
         0,
         true,
         {{slide, 1.0f}, {match, 1.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(1, Vector3{}, c.attribute);
        Trace::SetCapture(true);
        piece->Broken(0.0f, c.combo);
        piece->DoMoveRestore();
        if (c.burstAlready) {
            ASSERT_GT(StepUntil([&] { return piece->GetAction() == Action::Break; }), 0.0f);
            view->Explode(PuzzlePiece::ExplodeTimeout);
        }
        ASSERT_GT(StepUntil([&] { return !piece->IsActive(); }), 0.0f);
        Step(2);
        Played played;
        for (const std::string& line : Trace::captured()) {
            const auto j = nlohmann::json::parse(line);
            if (j["event"] == "se" || j["event"] == "se_dropped") played.emplace_back(j["id"], j["pitch"]);
        }
        Trace::SetCapture(false);
        EXPECT_EQ(played, c.expected);
    }
}

TEST_F(PieceTest, MovesGlideTheOffsetBackInALittleOverOneFifthOfASecond) {
    const Vector3 a{0.525f, 2.1f, 0.0f}, b{0.525f, 1.05f, 0.0f};

    // DoMoveDiff keeps the piece drawn where it was and glides it into the new anchor.
    Place(0, a);
    piece->DoMoveDiff(b);
    EXPECT_EQ(Drawn(), a);
    EXPECT_EQ(piece->GetAnchorVec(), (a - b));
    Step();  // the move's tween is made here and starts counting in the next frame
    EXPECT_EQ(Drawn(), a);
    Step();
    EXPECT_GT(Drawn().y, b.y);
    EXPECT_LT(Drawn().y, a.y);
    EXPECT_AT_TIME(StepUntil([&] { return piece->IsIdle(); }) + Dt, PuzzlePiece::MoveSlideDuration);
    EXPECT_EQ(Drawn(), b);

    // Onto the same anchor: nothing visible, but the full 0.2 s.
    piece->DoMoveDiff(b);
    EXPECT_AT_TIME(StepUntil([&] { return piece->IsIdle(); }), PuzzlePiece::MoveSlideDuration);
    EXPECT_EQ(Drawn(), b);

    // DoMoveFix re-anchors without touching the transform until the tween's first step.
    piece->UpdateAnchorVec(Vector3{0.7f, 0.0f, 0.0f});
    piece->DoMoveFix(a);
    EXPECT_EQ(Drawn(), (b + Vector3{0.7f, 0.0f, 0.0f}));
    Step();
    EXPECT_EQ(Drawn(), a);
    EXPECT_FALSE(piece->IsIdle());
}

TEST_F(PieceTest, EachMovingActionFollowsItsEaseOverItsLength) {
    const Vector3 cell{0.525f, 2.1f, 0.0f};
    const Vector3 lifted{0.0f, 1.5f, 0.0f};
    const struct {
        const char* name;
        std::function<void()> begin;
        Vector3 from, to;  // offsets from the cell
        float duration;
        Ease ease;
    } cases[] = {
        {"start", [&] { piece->DoStart(0.0f); }, PieceLook::OutsidePosition, PieceLook::InsidePosition, 1.0f,
         Ease::OutBack},
        {"finish", [&] { piece->DoFinish(0.0f); }, PieceLook::InsidePosition, PieceLook::OutsidePosition,
         0.5f, Ease::InBack},
        {"move",
         [&] {
             piece->UpdateAnchorVec(lifted);
             piece->DoMoveRestore();
         },
         lifted, Vector3{}, 0.2f, Ease::OutSine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(2, cell);
        c.begin();
        // The tween is made in the first frame and advances one frame time in each frame after it.
        const int frames = 5;
        Step(frames);
        const float t = static_cast<float>(frames - 1) * Dt / c.duration;
        const float expected = c.from.y + (c.to.y - c.from.y) * Easing::Evaluate(c.ease, t);
        EXPECT_NEAR(Drawn().y - cell.y, expected, 1e-3f);
        StepUntil([] { return Tweens::ActiveCount() == 0; });
        EXPECT_EQ(Drawn(), cell + c.to);
    }
}

TEST_F(PieceTest, InitializeDrawsTheAnchorUntilTheDropInBegins) {
    Place(5, Vector3{1.575f, 4.2f, 0.0f});
    const Vector3 cell{-0.525f, 1.05f, 0.0f};
    piece->Initialize(2, cell, PieceAttribute::Bomb);
    EXPECT_EQ(Drawn(), cell);
    EXPECT_EQ(piece->GetAnchorVec(), PieceLook::RespawnPosition);
    EXPECT_TRUE(piece->IsActive());
    EXPECT_FALSE(piece->IsBroken());
    EXPECT_TRUE(piece->IsIdle());
    EXPECT_TRUE(view->GetDecalSprite()->enabled());

    piece->DoMoveRestore();
    Step();
    EXPECT_GT(Drawn().y, cell.y + 5.0f) << "falls in from 10 above";
    ASSERT_GT(StepUntil([&] { return piece->IsIdle(); }), 0.0f);
    EXPECT_EQ(Drawn(), cell);
}

TEST_F(PieceTest, StartWaitsItsDelayThenFliesInWhileAlreadyIdle) {
    const Vector3 cell{2.625f, 0.0f, 0.0f};
    Place(1, cell);
    piece->UpdateAnchorVec(PieceLook::OutsidePosition);
    piece->DoStart(0.5f);

    // The delay is counted down in frames before the one that starts the fly-in.
    const float t = StepUntil([&] { return piece->IsIdle(); });
    EXPECT_AT_TIME(t, 0.5f + Dt);
    EXPECT_LT(Drawn().y, cell.y - 5.0f) << "idle at once, still far below its cell";
    Step(58);
    EXPECT_NE(Drawn(), cell);
    Step(3);
    EXPECT_EQ(Drawn(), cell);
}

TEST_F(PieceTest, FinishSnapsOntoTheAnchorAndFliesOutAfterItsDelay) {
    const Vector3 cell{2.625f, 3.15f, 0.0f};
    Place(0, cell);
    piece->SetMirrorLoop(true);
    piece->UpdateAnchorVec(Vector3{0.525f, 0.0f, 0.0f});  // half into the edge band
    ASSERT_TRUE(piece->IsMirrorShowRequire());

    piece->DoFinish(0.2f);
    EXPECT_EQ(Drawn(), cell);
    EXPECT_FALSE(piece->IsMirrorShowRequire());
    EXPECT_FLOAT_EQ(view->transform()->localScale().x, 1.0f);
    EXPECT_AT_TIME(StepUntil([&] { return piece->IsIdle(); }), 0.2f + Dt);
    Step(31);
    EXPECT_EQ(Drawn(), (cell + PieceLook::OutsidePosition));
}

TEST_F(PieceTest, KilledTweensLeaveThePieceWhereItStopped) {
    Place(3, Vector3{});
    piece->Broken(0.0f, 0);
    piece->DoMoveRestore();
    Step(3);
    Tweens::KillAll(false);
    Step(60);
    EXPECT_EQ(piece->GetAction(), Action::Move) << "no completion: the break never begins";
    EXPECT_TRUE(piece->IsActive());
}

}  // namespace
