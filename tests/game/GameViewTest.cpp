// The HUD of the real game scene: its read-out formats, the time gauge, the count-up, the combo pop and the
// score pop-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "effects/ObjectPool.h"
#include "game/GameView.h"
#include "game/PopupScore.h"
#include "game/RecordCelebration.h"
#include "platform/math/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/ButtonContrast.h"

namespace {

using namespace gametest;

// Drives the display's own methods directly in the built scene, so most tests need no round in
// play.
class GameViewTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The start step clears and hides the read-outs, so it has to run before a test sets
        // anything, or it would wipe that out.
        Step();  // the view's start step has run
        view = GetParts().gameView;
        ASSERT_NE(view, nullptr);
    }
    const GameView::Parts& hud() const { return view->GetParts(); }
    static bool Shown(const Component* c) { return c->gameObject()->activeSelf(); }
    // The bar is shortened by its size and not by its scale, so the width is read from sizeDelta.
    float GageWidth() const { return hud().imageTimeGage->GetComponent<RectTransform>()->sizeDelta.x; }

    GameView* view = nullptr;
};

TEST_F(GameViewTest, StartsWithEveryReadOutClearedAndHidden) {
    EXPECT_EQ(hud().textScoreValue->text, "0");
    // The casts give the braced list a single element type; without them the mix of Text and Image
    // pointers would not compile in a range loop.
    for (const Component* c : {static_cast<const Component*>(hud().textComboValue),
                               static_cast<const Component*>(hud().textComboUnits),
                               static_cast<const Component*>(hud().imageBonusTime),
                               static_cast<const Component*>(hud().textBonusTime),
                               static_cast<const Component*>(hud().textBurstCount),
                               static_cast<const Component*>(hud().textTimeLeft),
                               static_cast<const Component*>(hud().textTimeScale)})
        EXPECT_FALSE(Shown(c)) << c->gameObject()->name();
    EXPECT_EQ(hud().textComboValue->text, "");
    EXPECT_EQ(hud().textBonusTime->text, "");
    EXPECT_EQ(hud().textBurstCount->text, "");
}

// left serves as three expectations in one: whether the seconds show, what they read, and whether
// the bar has its warning colour.
struct GageCase {
    float time;
    float ratio;       // of the full width
    const char* left;  // the seconds read-out, null when hidden
};

TEST_F(GameViewTest, TimeGageWidthAndLastTenSeconds) {
    const float full = view->GetTimeGageSize().x;
    ASSERT_GT(full, 0.0f);
    // Taken before the first SetTimeGage call, while the bar still has its normal colour. The
    // check that it differs from the warning colour keeps the comparisons below meaningful.
    const Color calm = hud().imageTimeGage->color;
    ASSERT_NE(calm, hud().timeGageWarningColor);
    // 31 of 30 seconds fills the bar and no more, and -1 empties it, yet the text is not clamped
    // and reads -1.000. The row of 31 follows one in the warning colour, so it also proves the way
    // back to calm.
    const GageCase cases[] = {
        {30.0f, 1.0f, nullptr},
        {10.001f, 10.001f / 30.0f, nullptr},
        {10.0f, 10.0f / 30.0f, "10.000"},
        {9.87654f, 9.87654f / 30.0f, "9.877"},
        {0.0f, 0.0f, "0.000"},
        {31.0f, 1.0f, nullptr},
        {-1.0f, 0.0f, "-1.000"},
        {0.0005f, 0.0005f / 30.0f, "0.001"},
    };
    for (const GageCase& c : cases) {
        view->SetTimeGage(c.time, 30.0f);
        EXPECT_FLOAT_EQ(GageWidth(), c.ratio * full) << c.time;
        EXPECT_EQ(hud().imageTimeGage->GetComponent<RectTransform>()->sizeDelta.y, view->GetTimeGageSize().y);
        // The bar turns to the warning colour with the read-out (and the background's pulse).
        EXPECT_EQ(hud().imageTimeGage->color, c.left ? hud().timeGageWarningColor : calm) << c.time;
        if (c.left) {
            EXPECT_TRUE(Shown(hud().textTimeLeft)) << c.time;
            EXPECT_EQ(hud().textTimeLeft->text, c.left);
        } else {
            EXPECT_FALSE(Shown(hud().textTimeLeft)) << c.time;
        }
    }
}

TEST_F(GameViewTest, ReadOutFormats) {
    struct Row {
        std::function<void()> act;
        const Text* text;
        const char* expected;
    };
    // 0.25 lies exactly between two tenths and must read +0.3; plain printf rounding to even would
    // usually give +0.2. The bomb count keeps the same word for one and for two.
    const Row rows[] = {
        {[&] { view->SetTimeScale(1.01f); }, hud().textTimeScale, "x 1.01"},
        {[&] { view->SetTimeScale(1.05f); }, hud().textTimeScale, "x 1.05"},
        {[&] { view->SetTimeScale(1.5f); }, hud().textTimeScale, "x 1.50"},
        {[&] { view->SetBonusTime(1.5f); }, hud().textBonusTime, "+1.5"},
        {[&] { view->SetBonusTime(3.0f); }, hud().textBonusTime, "+3.0"},
        {[&] { view->SetBonusTime(0.25f); }, hud().textBonusTime, "+0.3"},
        {[&] { view->SetBonusTime(12.0f); }, hud().textBonusTime, "+12.0"},
        {[&] { view->SetBurstCount(1); }, hud().textBurstCount, "1 bomb"},
        {[&] { view->SetBurstCount(2); }, hud().textBurstCount, "2 bomb"},
        {[&] { view->SetComboCount(7); }, hud().textComboValue, "7"},
    };
    for (const Row& r : rows) {
        r.act();
        EXPECT_EQ(r.text->text, r.expected);
    }
    view->SetTimeScale(1.5f);
    EXPECT_TRUE(Shown(hud().textTimeScale));
    // A scale of 1 is normal speed and hides the read-out instead of showing x 1.00.
    view->SetTimeScale(1.0f);
    EXPECT_FALSE(Shown(hud().textTimeScale));
    EXPECT_EQ(hud().textTimeScale->text, "x 1.50") << "hiding keeps the last text";
}

TEST_F(GameViewTest, EnableSwitchesGoInPairs) {
    view->SetComboEnable(true);
    EXPECT_TRUE(Shown(hud().textComboValue));
    EXPECT_TRUE(Shown(hud().textComboUnits));
    view->SetBonusEnable(true);
    EXPECT_TRUE(Shown(hud().imageBonusTime));
    EXPECT_TRUE(Shown(hud().textBonusTime));
    view->SetBurstEnable(true);
    EXPECT_TRUE(Shown(hud().textBurstCount));
    // Combo and bonus are switched off while the bomb count stays on, which shows that the pairs
    // do not reach into each other.
    view->SetComboEnable(false);
    view->SetBonusEnable(false);
    EXPECT_FALSE(Shown(hud().textComboValue));
    EXPECT_FALSE(Shown(hud().textComboUnits));
    EXPECT_FALSE(Shown(hud().imageBonusTime));
    EXPECT_FALSE(Shown(hud().textBonusTime));
    EXPECT_TRUE(Shown(hud().textBurstCount));
}

TEST_F(GameViewTest, ScoreCountsUpAndTheLastTargetWins) {
    view->SetScore(500);
    Step(6);  // 0.1 s: 40 % of the way
    // 40 % of 500 is 200; the margin of 40 leaves room for a frame more or less.
    EXPECT_NEAR(view->GetDisplayedScore(), 200, 40);
    EXPECT_EQ(hud().textScoreValue->text, std::to_string(view->GetDisplayedScore()));
    // Given while the first count is still under way. 20 frames are enough to finish, and an old
    // count still running would pull the number back towards 500.
    view->SetScore(1000);
    Step(20);
    EXPECT_EQ(view->GetDisplayedScore(), 1000);
    EXPECT_EQ(hud().textScoreValue->text, "1000");
}

TEST_F(GameViewTest, ComboPopRestartsFromNothing) {
    Transform* value = hud().textComboValue->transform();
    // Remembered before the first pop, because SetComboCount changes this scale and the pop has to
    // end on it exactly.
    const Vector3 rest = value->localScale();
    view->SetComboCount(2);
    Step(10);
    EXPECT_GT(value->localScale().x, 0.5f * rest.x);
    // The first pop is already past half size here, so a value under a fifth one frame later can
    // only come from a restart.
    view->SetComboCount(3);
    Step();
    EXPECT_LT(value->localScale().x, 0.2f * rest.x) << "a new count pops again from scale 0";
    EXPECT_EQ(value->localScale().z, rest.z);
    Step(20);
    EXPECT_EQ(value->localScale(), rest);
    EXPECT_EQ(hud().textComboUnits->transform()->localScale(), Vector3(1.0f, 1.0f, 1.0f));
}

TEST_F(GameViewTest, BonusAndBombCountSlideInFromTheRight) {
    Transform* bonus = hud().textBonusTime->transform();
    Transform* image = hud().imageBonusTime->transform();
    Transform* burst = hud().textBurstCount->transform();
    // The resting places must be read before the calls below, which move the objects to the right
    // at the start of the slide.
    const Vector3 bonusRest = bonus->localPosition(), imageRest = image->localPosition(),
                  burstRest = burst->localPosition();
    view->SetBonusTime(2.0f);
    view->SetBurstCount(1);
    Step();
    EXPECT_GT(bonus->localPosition().x, bonusRest.x + 25.0f);
    // The picture and its text must be shifted by the same distance, or the pair would drift apart
    // while sliding.
    EXPECT_FLOAT_EQ(image->localPosition().x - imageRest.x, bonus->localPosition().x - bonusRest.x);
    EXPECT_GT(burst->localPosition().x, burstRest.x + 25.0f);
    EXPECT_LT(hud().textBonusTime->color.a, 0.5f);
    Step(20);
    // Exact comparison is meant: the slide has to end on the resting place itself, or small errors
    // would add up with each new bonus.
    EXPECT_EQ(bonus->localPosition(), bonusRest);
    EXPECT_EQ(image->localPosition(), imageRest);
    EXPECT_EQ(burst->localPosition(), burstRest);
    EXPECT_EQ(hud().textBonusTime->color.a, 1.0f);
    EXPECT_EQ(hud().imageBonusTime->color.a, 1.0f);
    EXPECT_EQ(hud().textBurstCount->color.a, 1.0f);
}

TEST_F(GameViewTest, PopupPoolGrowsPastFortyTwoAndEveryPopupLivesHalfASecond) {
    ToPlay();
    Step(20);  // the HUD's show animation is over
    ObjectPool* pool = view->GetPopupPool();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->GetObjects().size(), 42u);
    const Vector3 world{0.0f, 3.15f, -0.5f};
    // One pop-up more than the pool holds, all in the same frame so that none has expired, which
    // forces it to grow by one object.
    for (int i = 0; i < 43; ++i) view->PopupScore(10 * (i + 1), world);
    ASSERT_EQ(pool->GetObjects().size(), 43u);
    for (GameObject* o : pool->GetObjects()) EXPECT_TRUE(o->activeSelf());
    auto* last = pool->GetObjects().back()->GetComponent<PopupScore>();
    ASSERT_NE(last, nullptr);
    // The object added by growing is at the back of the list and took the 43rd request, 10 * 43 =
    // 430.
    EXPECT_EQ(last->GetText()->text, "+430");
    // The pop-up belongs to the screen while the score belongs to a place on the board, so its
    // centre must match the camera's projection of that place.
    const Vector3 projected = hud().camera->WorldToScreenPoint(world);
    Rect r = last->GetComponent<RectTransform>()->GetScreenRect();
    EXPECT_NEAR(r.x + r.width * 0.5f, projected.x, 0.01f);
    EXPECT_NEAR(r.y + r.height * 0.5f, projected.y, 0.01f);

    EXPECT_FLOAT_EQ(last->GetText()->color.a, 1.0f);
    Step(10);
    EXPECT_NEAR(last->GetScreenPosition().y, projected.y + 10 * PopupScore::RisePerFrame, 1e-3f)
        << "0.15 per frame";
    EXPECT_FLOAT_EQ(last->GetText()->color.a, 1.0f) << "whole for the first half of its life";
    // 22 frames are about 0.37 s, a little under halfway through the fading second half of the
    // life.
    Step(12);
    const float fading = last->GetText()->color.a;
    EXPECT_LT(fading, 0.6f);
    EXPECT_GT(fading, 0.0f);
    Step(7);
    EXPECT_LT(last->GetText()->color.a, fading) << "fades as it rises";
    for (GameObject* o : pool->GetObjects()) EXPECT_TRUE(o->activeSelf()) << "still alive after 29 frames";
    // Now 31 frames, about 0.517 s. Checking at 29 and 31 leaves out frame 30, where rounding
    // decides whether 0.5 s has been reached.
    Step(2);  // past 0.5 s of game time
    for (GameObject* o : pool->GetObjects()) EXPECT_FALSE(o->activeSelf());
    view->PopupScore(5, world);
    EXPECT_EQ(pool->GetObjects().size(), 43u) << "a free pop-up is reused";
    for (GameObject* o : pool->GetObjects())
        if (o->activeSelf()) {
            // The object faded out in its last use, so reuse must set the alpha back or the new
            // pop-up would be invisible.
            EXPECT_FLOAT_EQ(o->GetComponent<PopupScore>()->GetText()->color.a, 1.0f) << "reused whole";
        }
}

TEST_F(GameViewTest, EveryButtonLabelReadsOnItsFace) {
    for (const ButtonContrast& b : ButtonContrasts())
        EXPECT_GE(b.ratio, 4.5f) << b.name << " \"" << b.label << "\"";
    // With no buttons found the loop above would check nothing and still pass, so an empty list
    // counts as a failure.
    EXPECT_FALSE(ButtonContrasts().empty());
}

TEST_F(GameViewTest, NewRecordPopsInWithSparksOnceEachTimeItComesOn) {
    auto* mark = GetParts().resultView->GetParts().textNewRecord;
    ASSERT_NE(mark, nullptr);
    auto* celebration = mark->GetComponent<RecordCelebration>();
    ASSERT_NE(celebration, nullptr);
    GetParts().resultView->Show();
    // The celebration starts when the mark goes from off to on, so it is switched off first to
    // make the next call a real change.
    GetParts().resultView->SetNewRecord(false);
    Step();
    GetParts().resultView->SetNewRecord(true);
    EXPECT_TRUE(celebration->IsRunning());
    // Turns the duration into frames at 60 per second. The cast drops any fraction, and two extra
    // frames cover that and the rounding of the summed time.
    Step(static_cast<int>(RecordCelebration::Duration * 60.0f) + 2);
    EXPECT_FALSE(celebration->IsRunning());
    EXPECT_FLOAT_EQ(mark->transform()->localScale().x, 1.0f) << "settles at its own size";
    // The sparks are the mark's child images. They stay in place after the run and are merely
    // transparent, so the test looks at their alpha and not at their number.
    for (Transform* t : mark->transform()->children())
        EXPECT_FLOAT_EQ(t->gameObject()->GetComponent<Image>()->color.a, 0.0f) << "sparks gone";
}

}  // namespace
