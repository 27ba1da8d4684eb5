// The buttons of the game scene's views before the scene has given them a listener: nothing happens and
// no click sound plays. And the labels of the result view.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

using namespace gametest;

class ViewButtonsTest : public GameTest {};

TEST_F(ViewButtonsTest, ClicksBeforeInitializeDoNothing) {
    // The scene has not run a frame: no view has its listener yet.
    const auto& p = GetParts();
    Button* buttons[] = {p.gameView->GetParts().buttonPause,   p.pauseView->GetParts().buttonBack,
                         p.pauseView->GetParts().buttonRetry,  p.pauseView->GetParts().buttonTitle,
                         p.pauseView->GetParts().buttonOption, p.resultView->GetParts().buttonRetry,
                         p.resultView->GetParts().buttonTitle, p.optionView->GetParts().buttonBack};
    for (Button* b : buttons) {
        ASSERT_NE(b, nullptr);
        b->InvokeClick();
    }
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(fade->IsProgress());
    EXPECT_EQ(sound->PendingSeCount(), 0);
    Step(3);
    EXPECT_TRUE(TraceOf("se").empty());
    EXPECT_NE(game->GetState(), GameScene::State::Pause);
}

TEST_F(ViewButtonsTest, ResultLabels) {
    ResultView* view = GetParts().resultView;
    const ResultView::Parts& r = view->GetParts();
    view->SetScore(0);
    EXPECT_EQ(r.textScore->text, "0");
    view->SetScore(98765);
    EXPECT_EQ(r.textScore->text, "98765");
    view->SetHighScore(12345);
    EXPECT_EQ(r.textHighScore->text, "(High Score 12345)");
    view->SetHighScore(0);
    EXPECT_EQ(r.textHighScore->text, "(High Score 0)");
    view->SetNewRecord(true);
    EXPECT_TRUE(r.textNewRecord->gameObject()->activeSelf());
    view->SetNewRecord(false);
    EXPECT_FALSE(r.textNewRecord->gameObject()->activeSelf());
}

}  // namespace
