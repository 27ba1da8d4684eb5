// The ranking screen by keys and game controller, as every screen: the focus runs over the tabs, the pager
// when there are pages, the rows that can be watched and Back; a key press is a click; B goes back.
#include "ShellFixture.h"
#include "platform/objects/FindObject.h"
#include "shell/RankingView.h"
#include "shell/TitleView.h"
#include "shell/ViewFocus.h"

namespace shelltest {
namespace {

class RankingFocusTest : public ShellTest {};

struct Listener : RankingView::IListener {
    int backs = 0;
    void OnButtonClickBack() override { ++backs; }
    void OnButtonClickWatch(int64_t) override {}
};

TEST_F(RankingFocusTest, KeysReachTheTabsAndBackAndPressThem) {
    StartUp(TitleScene::Name);
    Step(15);
    auto* title = FindFirstActive<TitleView>();
    auto* ranking = FindFirstActive<RankingView>();
    ASSERT_TRUE(title && ranking);
    Listener listener;
    ranking->Initialize(&listener);
    title->Hide();
    ranking->Show();
    Step(15);
    ViewFocus* focus = FindFirstActive<ViewFocus>();
    ASSERT_NE(focus, nullptr);
    // No server here: every online tab says the boards are off, so no row and no pager can be reached.
    EXPECT_EQ(ranking->GetState(), RankingView::State::Off);
    const auto reachable = ViewFocus::Reachable();
    const auto& p = ranking->GetParts();
    std::vector<Selectable*> expected;
    for (Button* tab : p.tabs) expected.push_back(tab);
    expected.push_back(p.buttonBack);
    ASSERT_EQ(reachable.size(), expected.size());
    for (Selectable* s : expected)
        EXPECT_NE(std::find(reachable.begin(), reachable.end(), s), reachable.end());

    PressKey(KeyCode::Down);  // shows the focus on the first tab
    EXPECT_EQ(focus->GetFocused(), p.tabs[0]);
    PressKey(KeyCode::Right);
    PressKey(KeyCode::Right);
    PressKey(KeyCode::Right);
    EXPECT_EQ(focus->GetFocused(), p.tabs[3]);
    // Return presses the focused tab: Mine, the local records, which need no server.
    PressKey(KeyCode::Return);
    EXPECT_EQ(ranking->GetBoard(), RankingView::Board::Mine);
    EXPECT_EQ(ranking->GetState(), RankingView::State::Empty);
    // B is the back key.
    PressKey(KeyCode::PadB);
    EXPECT_EQ(listener.backs, 1);
    ranking->Hide();
}
}  // namespace
}  // namespace shelltest
