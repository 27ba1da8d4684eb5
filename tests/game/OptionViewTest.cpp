// The option view's sliders and its save rules: volumes follow the sliders at once and reach the save file
// only on closing, and only when they changed. The colour-symbols switch goes to its own file at once.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GameFixture.h"
#include "game/OptionView.h"
#include "platform/io/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "scenes/OptionViewSetup.h"
#include "services/PlayerOptions.h"

namespace {

using namespace gametest;

// Closes the view as the scenes do, and counts.
struct ClosingListener : OptionView::IListener {
    OptionView* view = nullptr;
    int backs = 0;
    void OnButtonClickBack() override {
        ++backs;
        view->Hide();
    }
};

// Each test gets a new view on its own canvas, already wired to a listener that hides it on back.
// Closing therefore takes the same route in every test that keeps this listener: button or key,
// then OnButtonClickBack, then Hide.
class OptionViewTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Canvas* canvas = UIBuilder::CreateCanvas("Canvas", 10);
        view = OptionViewSetup::Create(canvas->transform());
        // Must be set before the first click, because OnButtonClickBack uses the pointer without
        // checking it.
        listener.view = view;
        view->Initialize(&listener);
        Step();
    }
    Slider* Bgm() const { return view->GetParts().sliderVolumeBgm; }
    Slider* Se() const { return view->GetParts().sliderVolumeSe; }

    OptionView* view = nullptr;
    ClosingListener listener;
};

struct SaveCase {
    const char* name;
    float bgm, se;                              // volumes when the view opens
    std::vector<std::pair<char, float>> moves;  // 'b' or 's' slider, value
    // When false, both percentages below are ignored and the save data must still hold the marker
    // value 7.
    bool saved;
    int bgmPercent, sePercent;  // in the save data after closing, when saved
};

class OptionSaveTest : public OptionViewTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(OptionSaveTest, SavesBothVolumesOnceOnlyWhenOneChanged) {
    const SaveCase& c = GetParam();
    sound->Volume().SetBgmVolume(c.bgm);
    sound->Volume().SetSeVolume(c.se);
    // 7 is a marker that no case produces as a percentage, so finding it after closing proves that
    // nothing was written.
    SaveData::Instance().SetBgmVolume(7);
    SaveData::Instance().SetSeVolume(7);
    view->Show();
    EXPECT_EQ(Bgm()->value(), c.bgm);
    EXPECT_EQ(Se()->value(), c.se);
    // Drops what setting up and opening traced, so the count below covers only the moves and the
    // closing.
    ClearTrace();
    for (auto [slider, value] : c.moves) {
        (slider == 'b' ? Bgm() : Se())->SetValue(value);
        EXPECT_EQ(slider == 'b' ? sound->Volume().BgmVolume() : sound->Volume().SeVolume(), value)
            << "follows at once";
        Step();
    }
    view->GetParts().buttonBack->InvokeClick();
    EXPECT_FALSE(view->IsVisible());
    // Two changed volumes still make one save. In BothMoved a save per slider would give 2 here.
    EXPECT_EQ(TraceOf("save").size(), c.saved ? 1u : 0u);
    EXPECT_EQ(SaveData::Instance().GetBgmVolume(), c.saved ? c.bgmPercent : 7);
    EXPECT_EQ(SaveData::Instance().GetSeVolume(), c.saved ? c.sePercent : 7);
}

// AwayAndBack ends on the opening values, so the volumes at closing decide, not the fact that a
// slider moved. 0.999 is 99.9 percent and is stored as 99. One changed volume writes both: with
// only the effect volume moved to 0, the music's marker 7 still becomes 50.
INSTANTIATE_TEST_SUITE_P(
    Rules, OptionSaveTest,
    ::testing::Values(
        SaveCase{"NothingMoved", 0.5f, 1.0f, {}, false, 0, 0},
        SaveCase{
            "AwayAndBack", 0.5f, 1.0f, {{'b', 0.7f}, {'b', 0.5f}, {'s', 0.2f}, {'s', 1.0f}}, false, 0, 0},
        SaveCase{"CutTowardsZero", 0.5f, 1.0f, {{'b', 0.999f}}, true, 99, 100},
        SaveCase{"OnlyTheEffectVolume", 0.5f, 1.0f, {{'s', 0.0f}}, true, 50, 0},
        SaveCase{"BothMoved", 1.0f, 1.0f, {{'b', 0.25f}, {'s', 0.75f}}, true, 25, 75}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionViewTest, BackKeyActsLikeTheBackButton) {
    view->Show();
    ClearTrace();
    PressKey(KeyCode::Backspace);
    EXPECT_EQ(listener.backs, 1);
    EXPECT_FALSE(view->IsVisible());
    // Sound requests are started by the sound manager during a frame, so the trace is read only
    // after one has run.
    Step();
    auto se = TraceOf("se");
    ASSERT_EQ(se.size(), 1u);
    EXPECT_EQ(se[0]["id"], static_cast<int>(SeId::Decide));
}

TEST_F(OptionViewTest, NoListenerNoActionNoSound) {
    // Replaces the listener given in SetUp. Hiding is the listener's work, so without one the
    // click must leave the view open.
    view->Initialize(nullptr);
    view->Show();
    ClearTrace();
    view->GetParts().buttonBack->InvokeClick();
    Step();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_TRUE(TraceOf("se").empty());
}

TEST_F(OptionViewTest, TheSymbolSwitchIsStoredAtOnceInItsOwnFileNeverInTheSaveFile) {
    view->Show();
    Toggle* toggle = view->GetParts().toggleSymbols;
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    ClearTrace();
    toggle->InvokeToggle();
    EXPECT_TRUE(PlayerOptions::Instance().ColorSymbols());
    std::string text;
    // Read before the view closes, which shows that the toggle itself wrote the file.
    ASSERT_EQ(Files::ReadAll(PlayerOptions::Path(), 4096, text), Files::ReadResult::Ok);
    EXPECT_EQ(text, "{\"colorSymbols\":true,\"howToPlaySeen\":false}\n");
    view->GetParts().buttonBack->InvokeClick();
    EXPECT_TRUE(TraceOf("save").empty()) << "the save file keeps the four keys older builds read";

    // Reads the options again from the file, so the checks below do not rest only on what the
    // toggle left in memory.
    PlayerOptions::Instance().Load();
    EXPECT_TRUE(PlayerOptions::Instance().ColorSymbols());
    view->Show();
    EXPECT_TRUE(toggle->isOn()) << "the view opens on the stored state";
}

}  // namespace
