/*
 * Checks that a MeshBurst swaps a block's view for flying fragments and puts them away once a set
 * lifetime has passed. The fixture resets the engine around each test and builds a piece with the
 * view as its child; the view carries both the renderer whose colour the fragments take and the
 * burst itself. Tests start a burst, step time by hand with Engine::Frame, and judge the result
 * through the children of the fragment holder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/app/Application.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/MeshBurst.h"
#include "platform/render/MeshRenderer.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;
const Color BlockColor{0.8f, 0.4f, 0.2f, 1.0f};

// A piece with its block view underneath, as the board builds them.
class MeshBurstTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        piece = GameObject::Create("Piece");
        piece->transform()->SetLocalPosition(Vector3{2.0f, 3.0f, 0.0f});
        block = GameObject::Create("View", piece->transform());
        renderer = block->AddComponent<MeshRenderer>();
        renderer->material()->color = BlockColor;
        burst = block->AddComponent<MeshBurst>();
    }
    void TearDown() override { Engine::Reset(); }

    // Empty when there is no holder, otherwise the children in the holder's order. The re-burst
    // test compares two of these lists pointer by pointer, so the order matters as well as the
    // members.
    std::vector<Transform*> Fragments() const {
        std::vector<Transform*> out;
        GameObject* holder = burst->fragmentHolder();
        if (holder)
            for (Transform* t : holder->transform()->children()) out.push_back(t);
        return out;
    }
    // World-space distance, measured from the piece because the block is never moved off it here.
    // With no fragments the division is 0 by 0 and gives NaN, which fails both the less-than and
    // the greater-than checks that use it.
    float MeanDistanceFromBlock() const {
        Vector3 c = piece->transform()->position();
        float sum = 0.0f;
        auto frags = Fragments();
        for (Transform* t : frags) sum += (t->position() - c).Magnitude();
        return sum / static_cast<float>(frags.size());
    }

    GameObject* piece = nullptr;
    GameObject* block = nullptr;
    MeshRenderer* renderer = nullptr;
    MeshBurst* burst = nullptr;
};

TEST_F(MeshBurstTest, WithoutDrawingABurstOnlyHidesTheBlockAndMakesNoFragments) {
    Application::SetDrawing(false);
    // Added only after drawing is switched off, because the holder is made with the component; the
    // fixture's own burst already has one by now.
    MeshBurst* undrawn = GameObject::Create("Other")->AddComponent<MeshBurst>();
    EXPECT_EQ(undrawn->fragmentHolder(), nullptr);
    undrawn->Burst(block);
    EXPECT_FALSE(block->activeSelf());
    EXPECT_FALSE(undrawn->IsBursting());
    EXPECT_EQ(undrawn->fragmentHolder(), nullptr);
    // Neither SetUp nor TearDown calls SetDrawing, so it is put back here for later tests. The
    // checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    Application::SetDrawing(true);
}

TEST_F(MeshBurstTest, BurstHidesTheBlockAndShowsFragmentsInItsColourFlyingApart) {
    ASSERT_NE(burst->fragmentHolder(), nullptr);  // made with the component, not at burst time
    EXPECT_FALSE(burst->fragmentHolder()->activeSelf());
    // The piece flashes white first and then the view disables its renderer; the fragments take the
    // colour the material has at the moment of the burst.
    renderer->SetEnabled(false);
    burst->SetLifetime(0.6f);
    burst->Burst(block);

    EXPECT_FALSE(block->activeSelf());
    EXPECT_TRUE(burst->IsBursting());
    auto frags = Fragments();
    // An ASSERT, since the loop below would pass without checking anything if the list were empty.
    ASSERT_GE(frags.size(), 8u);
    for (Transform* t : frags) {
        ASSERT_TRUE(t->gameObject()->activeInHierarchy());
        Color c = t->gameObject()->GetComponent<MeshRenderer>()->material()->color;
        // Same hue (channel ratios), brightness within a small shade range.
        EXPECT_NEAR(c.r / c.g, BlockColor.r / BlockColor.g, 0.05f);
        EXPECT_NEAR(c.g / c.b, BlockColor.g / BlockColor.b, 0.05f);
        // A shade of 0.9, for example, turns the block's colour into 0.72, 0.36, 0.18: both ratios
        // stay at 2 while red moves by 0.08.
        EXPECT_NEAR(c.r, BlockColor.r, 0.15f);
        EXPECT_GT(t->localScale().x, 0.0f);
    }
    float start = MeanDistanceFromBlock();
    EXPECT_LT(start, 0.5f);  // they start at the block

    // 15 frames are 0.25 s, well inside the 0.6 s lifetime, so the burst must still be running
    // afterwards.
    for (int i = 0; i < 15; ++i) Engine::Frame(Dt);
    EXPECT_GT(MeanDistanceFromBlock(), start + 0.3f);
    EXPECT_TRUE(burst->IsBursting());
}

TEST_F(MeshBurstTest, FragmentsVanishOnceTheirLifetimeHasPassed) {
    for (float lifetime : {0.3f, 0.6f, 1.0f}) {
        SCOPED_TRACE(lifetime);
        block->SetActive(true);  // what the view's Initialize does
        burst->SetLifetime(lifetime);
        burst->Burst(block);
        int frames = 0;
        // The cap of 200 frames, about 3.3 s, ends the loop if a burst never finishes.
        while (burst->IsBursting() && frames < 200) {
            Engine::Frame(Dt);
            ++frames;
        }
        // A lifetime of 0.3 s is 18 frames, and the tolerance of one and a half frames accepts 17
        // to 19.
        EXPECT_NEAR(static_cast<float>(frames) * Dt, lifetime, 1.5f * Dt);
        for (Transform* t : Fragments()) EXPECT_FALSE(t->gameObject()->activeInHierarchy());
        EXPECT_FALSE(block->activeSelf());  // only the view's own Initialize brings it back
    }
}

TEST_F(MeshBurstTest, ReBurstAfterReactivationReusesTheSameFragments) {
    burst->Burst();
    GameObject* holder = burst->fragmentHolder();
    auto first = Fragments();
    for (int i = 0; i < 60; ++i) Engine::Frame(Dt);
    ASSERT_FALSE(burst->IsBursting());

    // The old place is about 4.2 units from the new one, so fragments left where the first burst
    // began would fail the 0.5 check.
    piece->transform()->SetLocalPosition(Vector3{-1.0f, 0.0f, 0.0f});
    renderer->material()->color = Color{0.1f, 0.2f, 0.9f, 1.0f};
    block->SetActive(true);
    burst->Burst();
    EXPECT_EQ(burst->fragmentHolder(), holder);
    EXPECT_EQ(Fragments(), first);
    EXPECT_LT(MeanDistanceFromBlock(), 0.5f);  // at the block's new place
    Color c = first[0]->gameObject()->GetComponent<MeshRenderer>()->material()->color;
    // The first burst's colour had more red than blue, so a colour kept from it would fail here.
    EXPECT_GT(c.b, c.r);
}

TEST_F(MeshBurstTest, DestroyingTheComponentTakesItsFragmentsAlong) {
    burst->Burst();
    ASSERT_NE(burst->fragmentHolder(), nullptr);
    // The piece goes, not the component itself, so the clean-up has to work when the burst is
    // destroyed through its parent.
    GameObject::Destroy(piece);
    Engine::Frame(Dt);
    Engine::Frame(Dt);  // the fragments must neither linger nor be touched after they are freed
    for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
        EXPECT_NE(root->name(), "ViewFragments");
}

}  // namespace
