// The stand-in network as the player meets it: where the placeholders sit, how a full-screen ad closes
// and keeps the game's input, the rewarded video's course and --no-ads.
#include <gmock/gmock.h>

#include "AdsFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIBuilder.h"
#include "services/ViewBehaviour.h"
#include "services/ViewController.h"

namespace {

using namespace adstest;

using testing::ElementsAre;
using testing::IsEmpty;

struct GeometryRow {
    const char* name;
    int width, height;
    Rect safeArea;  // empty: the whole screen
    AdSize size;
    Rect expected;
};

const GeometryRow GeometryRows[] = {
    // 16 design pixels above the bottom edge, scaled like the rest.
    {"design screen, banner", 750, 1334, {}, AdSize::Banner(), {55, 16, 640, 100}},
    {"design screen, rectangle", 750, 1334, {}, AdSize::MediumRectangle(), {75, 16, 600, 500}},
    {"half-size screen", 375, 667, {}, AdSize::Banner(), {27.5f, 8, 320, 50}},
    {"wide screen scales by height", 1500, 1334, {}, AdSize::Banner(), {430, 16, 640, 100}},
    {"tall screen scales by width", 375, 1334, {}, AdSize::MediumRectangle(), {37.5f, 8, 300, 250}},
    {"above the bottom inset", 750, 1334, {0, 68, 750, 1200}, AdSize::Banner(), {55, 84, 640, 100}},
};

TEST_F(AdsTest, BannersSitAtTheBottomScaledWithTheUi) {
    for (const GeometryRow& row : GeometryRows) {
        SCOPED_TRACE(row.name);
        Screen::SetSize(row.width, row.height);
        if (row.safeArea.width > 0)
            Screen::SetSafeArea(row.safeArea);
        else
            Screen::ClearSafeArea();
        Rect r = DesktopAdsService::BannerRect(row.size, AdPosition::Bottom);
        EXPECT_FLOAT_EQ(r.x, row.expected.x);
        EXPECT_FLOAT_EQ(r.y, row.expected.y);
        EXPECT_FLOAT_EQ(r.width, row.expected.width);
        EXPECT_FLOAT_EQ(r.height, row.expected.height);
    }
}

TEST_F(AdsTest, FullScreenAdIsDrawnOverTheBanners) {
    ads->LoadBanner();
    ads->LoadBannerRectangle();
    ads->LoadInterstitial();
    ads->ShowBannerRectangle();
    ads->ShowBanner();
    WaitLoad();
    ads->ShowInterstitial();
    Step();
    // Creation order for the banners; the full-screen ad last, on top.
    EXPECT_THAT(Labels(), ElementsAre("Ad 320x50", "Ad 300x250", "Ad Interstitial"));
}

struct CloseRow {
    const char* name;
    bool heldFromBefore;  // pointer already down when the ad opened
    bool inOpeningFrame;  // the input comes in the frame the ad opens
    bool onButton;        // where the pointer is (else the screen's centre)
    bool backspace;
    bool closes;
};

const CloseRow CloseRows[] = {
    {"a press on the close button closes", false, false, true, false, true},
    {"a press elsewhere does not", false, false, false, false, false},
    {"Backspace closes", false, false, false, true, true},
    {"a held pointer moved onto the button does not", true, false, true, false, false},
    {"a press in the opening frame does not", false, true, true, false, false},
    {"Backspace in the opening frame does not", false, true, false, true, false},
};

TEST_F(AdsTest, FullScreenAdClosesOnItsButtonOrBackspace) {
    for (const CloseRow& row : CloseRows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(ads->LoadInterstitial());
        WaitLoad();
        const Vector3 centre{375, 667, 0};
        input.pointer = centre;
        input.down = row.heldFromBefore;
        Step();
        ads->ShowInterstitial();
        if (!row.inOpeningFrame) {
            Step();
            ASSERT_TRUE(service->IsFullScreenShowing());
        }
        input.pointer = row.onButton ? Centre(DesktopAdsService::CloseButtonRect()) : centre;
        input.down = true;
        if (row.backspace) input.keys.push_back(KeyCode::Backspace);
        Step();
        ASSERT_EQ(ads->InterstitialState() == AdManager::PlacementState::Idle, row.closes);
        EXPECT_EQ(service->IsFullScreenShowing(), !row.closes);
        EXPECT_EQ(Muted(), !row.closes);
    }
}

// A view that counts the back keys it is offered, driven as the application object drives the views.
class CountingView : public ViewBehaviour {
public:
    int backs = 0;

protected:
    void OnShow() override {}
    void OnHide() override {}
    bool OnBackButtonPressed() override {
        ++backs;
        return true;
    }
};
class ViewDriver : public Component {
protected:
    void Update() override { ViewController::Instance().ManagedUpdate(); }
};

// The press or Backspace that closes a full-screen ad belongs to the ad: the game's button under the
// close button and its views' back key see nothing of it, and get their input back once it has closed.
TEST_F(AdsTest, TheGameBeneathAFullScreenAdGetsNoInput) {
    Canvas* canvas = UIBuilder::CreateCanvas("GameUI", 0);
    Button* button =
        UIBuilder::CreateButton(canvas->transform(), "Under", "Under", {0.5f, 0.5f}, {0, 0}, {750, 1334});
    int clicks = 0;
    button->AddOnClick([&clicks] { ++clicks; });
    GameObject::Create("AppDelegate")->AddComponent<ViewDriver>();
    auto* view = GameObject::Create("View")->AddComponent<CountingView>();
    view->Show();
    const Vector3 close = Centre(DesktopAdsService::CloseButtonRect());

    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "closed by Backspace" : "closed by its button");
        ASSERT_TRUE(ads->LoadInterstitial());
        WaitLoad();
        ads->ShowInterstitial();
        Step();
        ASSERT_TRUE(service->IsFullScreenShowing());
        Press({375, 667, 0});  // on the ad, not its button
        EXPECT_TRUE(service->IsFullScreenShowing());
        if (byKey)
            PressKey(KeyCode::Backspace);
        else
            Press(close);
        EXPECT_FALSE(service->IsFullScreenShowing());
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(view->backs, 0);
    }
    Press(close);
    PressKey(KeyCode::Backspace);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(view->backs, 1);
}

TEST_F(AdsTest, RewardedVideoRunsItsCourseAndCallsBack) {
    using S = AdManager::RewardBasedVideoStatus;
    EXPECT_FALSE(ads->LoadRewardBasedVideo()) << "no unit id in this configuration";
    EXPECT_EQ(ads->GetRewardBasedVideoStatus(), S::Idle);

    Settings::Set("AdUnitRewarded", "ca-app-pub-0000000000000000/0000000000");
    Settings::Set("AdsFailLoads", "true");
    ASSERT_TRUE(ads->LoadRewardBasedVideo());
    EXPECT_EQ(ads->GetRewardBasedVideoStatus(), S::Loading);
    WaitLoad();
    EXPECT_EQ(ads->GetRewardBasedVideoStatus(), S::LoadFailure);
    EXPECT_FALSE(ads->ShowRewardBasedVideo({}));

    Settings::Set("AdsFailLoads", "false");
    ASSERT_TRUE(ads->LoadRewardBasedVideo());
    WaitLoad();
    EXPECT_EQ(ads->GetRewardBasedVideoStatus(), S::LoadSuccess);
    ASSERT_TRUE(ads->IsRewardBasedVideoLoaded());

    std::vector<std::string> calls;
    AdManager::RewardBasedVideoCallback cb;
    cb.OnOpened = [&] { calls.push_back("opened"); };
    cb.OnRewarded = [&](double amount) {
        calls.push_back("rewarded " + std::to_string(static_cast<int>(amount)));
    };
    cb.OnClosed = [&] { calls.push_back("closed"); };
    ASSERT_TRUE(ads->ShowRewardBasedVideo(cb));
    Step();
    EXPECT_EQ(ads->GetRewardBasedVideoStatus(), S::Playing);
    EXPECT_FALSE(Muted()) << "only the interstitial mutes";
    Step(static_cast<int>(DesktopAdsService::VideoLength * 60.0f) + 2);
    PressKey(KeyCode::Backspace);
    EXPECT_EQ(ads->GetRewardBasedVideoStatus(), S::Idle);
    EXPECT_THAT(calls, ElementsAre("opened", "rewarded 1", "closed"));
    EXPECT_FALSE(ads->IsRewardBasedVideoLoaded()) << "a video plays once";

    // A callback with actions left out, closed before the end: no reward, nothing called.
    ASSERT_TRUE(ads->LoadRewardBasedVideo());
    WaitLoad();
    calls.clear();
    AdManager::RewardBasedVideoCallback onlyClosed;
    onlyClosed.OnClosed = [&] { calls.push_back("closed"); };
    ASSERT_TRUE(ads->ShowRewardBasedVideo(onlyClosed));
    Step(3);
    PressKey(KeyCode::Backspace);
    EXPECT_THAT(calls, ElementsAre("closed"));
    EXPECT_EQ(ads->GetRewardBasedVideoStatus(), S::Idle);
}

TEST_F(AdsTest, NoAdsHidesEveryPlaceholderAndFullScreenAdsCloseThemselves) {
    SetNoAds(true);
    ads->LoadBanner();
    ads->LoadBannerRectangle();
    ads->LoadInterstitial();
    ads->ShowBanner();
    ads->ShowBannerRectangle();
    WaitLoad();
    EXPECT_THAT(Labels(), IsEmpty());

    // Presses where the banner would be are not taps on it.
    Press(Centre(DesktopAdsService::BannerRect(AdSize::Banner(), AdPosition::Bottom)));

    ads->ShowInterstitial();
    Step();
    EXPECT_TRUE(Muted());
    EXPECT_THAT(Labels(), IsEmpty());
    Step();
    EXPECT_FALSE(Muted());
    EXPECT_EQ(ads->InterstitialState(), AdManager::PlacementState::Idle);
    EXPECT_THAT(AdsTrace(), testing::IsSupersetOf({"interstitial:opening", "interstitial:closed"}));
    EXPECT_THAT(AdsTrace(), testing::Not(testing::Contains("banner:opening")));

    SetNoAds(false);
    EXPECT_THAT(Labels(), ElementsAre("Ad 320x50", "Ad 300x250"));
}

TEST_F(AdsTest, ATapOnABannerOpensTheTopmostOneOnly) {
    ads->LoadBanner();
    ads->LoadBannerRectangle();
    ads->ShowBanner();
    ads->ShowBannerRectangle();
    WaitLoad();
    Trace::SetCapture(false);
    Trace::SetCapture(true);
    // The banner's rectangle lies inside the medium rectangle's, which was made later and is on top.
    Press(Centre(DesktopAdsService::BannerRect(AdSize::Banner(), AdPosition::Bottom)));
    EXPECT_THAT(AdsTrace(), ElementsAre("rectangle:opening", "rectangle:leaving", "rectangle:closed"));
}

}  // namespace
