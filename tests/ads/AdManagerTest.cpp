// The three placements' flags against the stand-in network, frame by frame.
#include <gmock/gmock.h>

#include "AdsFixture.h"

namespace {

using namespace adstest;

using State = AdManager::PlacementState;
// In the helpers below, whatever is neither Banner nor Rectangle is handled as the interstitial.
enum class P { Banner, Rectangle, Interstitial };

const char* Name(P p) { return p == P::Banner ? "banner" : p == P::Rectangle ? "rectangle" : "interstitial"; }

// Maps one set of calls onto the manager's separate methods for each placement, so a single script
// can run against all three.
class PlacementTest : public AdsTest {
protected:
    bool Load(P p) {
        if (p == P::Banner) return ads->LoadBanner();
        if (p == P::Rectangle) return ads->LoadBannerRectangle();
        return ads->LoadInterstitial();
    }
    void Show(P p) {
        if (p == P::Banner)
            ads->ShowBanner();
        else if (p == P::Rectangle)
            ads->ShowBannerRectangle();
        else
            ads->ShowInterstitial();
    }
    // Does nothing for an interstitial, which lets the table's first row run the same script on
    // all placements.
    void Hide(P p) {
        if (p == P::Banner)
            ads->HideBanner();
        else if (p == P::Rectangle)
            ads->HideBannerRectangle();
    }
    // Also without effect on an interstitial; the rows that use it list the banners only.
    void Reset(P p) {
        if (p == P::Banner)
            ads->ResetBanner();
        else if (p == P::Rectangle)
            ads->ResetBannerRectangle();
    }
    State StateOf(P p) const {
        if (p == P::Banner) return ads->BannerState();
        if (p == P::Rectangle) return ads->BannerRectangleState();
        return ads->InterstitialState();
    }
    // The service's lists keep an entry for each object made, even after it is gone, so this
    // number does not fall within a test.
    int Created(P p) const {
        if (p == P::Banner) return static_cast<int>(service->banners.size());
        if (p == P::Rectangle) return static_cast<int>(service->rectangles.size());
        return static_cast<int>(service->interstitials.size());
    }
    // Counts the objects that still have an owner. An object the manager has replaced but
    // something else still holds would be counted too.
    int Live(P p) const {
        if (p == P::Banner) return CountingAdsService::Live(service->banners);
        if (p == P::Rectangle) return CountingAdsService::Live(service->rectangles);
        return CountingAdsService::Live(service->interstitials);
    }
};

// The steps of a script. LoadTrue and LoadFalse also check what the load returns, Wait outlasts a
// load, WaitShort runs six frames, and Close presses Backspace. FailOn and FailOff switch the
// setting that makes loads fail.
enum class Op { LoadTrue, LoadFalse, Wait, WaitShort, Show, Hide, Close, Reset, FailOn, FailOff };

// One script and the state it must end in, run separately for each placement listed.
struct Row {
    const char* name;
    std::vector<P> placements;
    std::vector<Op> script;
    State final;
    int created;  // network objects made
    int live;     // of them, not yet destroyed
};

const std::vector<P> All{P::Banner, P::Rectangle, P::Interstitial};
const std::vector<P> Banners{P::Banner, P::Rectangle};

// Created and live together tell a kept object from a replaced one. In the row with a failure and
// a second load, two objects are made and the first is let go, so it expects 2 and 1. The row of
// refused loads needs a LoadDelay of more than 13 frames: two short waits of six and the closing
// step must all pass while the request is still running.
const Row Rows[] = {
    {"show and hide before any load do nothing", All, {Op::Show, Op::Hide, Op::WaitShort}, State::Idle, 0, 0},
    {"a load starts a request", All, {Op::LoadTrue}, State::Requesting, 1, 1},
    {"loads while requesting are refused",
     All,
     {Op::LoadTrue, Op::WaitShort, Op::LoadFalse, Op::WaitShort, Op::LoadFalse},
     State::Requesting,
     1,
     1},
    {"the network's answer makes it loaded", All, {Op::LoadTrue, Op::Wait}, State::Loaded, 1, 1},
    {"loads while loaded are refused", All, {Op::LoadTrue, Op::Wait, Op::LoadFalse}, State::Loaded, 1, 1},
    {"a failed banner goes idle and keeps its view",
     Banners,
     {Op::FailOn, Op::LoadTrue, Op::Wait},
     State::Idle,
     1,
     1},
    {"a failed interstitial goes idle and is destroyed",
     {P::Interstitial},
     {Op::FailOn, Op::LoadTrue, Op::Wait},
     State::Idle,
     1,
     0},
    {"after a failure the next load makes a new object and replaces the old",
     All,
     {Op::FailOn, Op::LoadTrue, Op::Wait, Op::FailOff, Op::LoadTrue, Op::Wait},
     State::Loaded,
     2,
     1},
    {"a reset banner goes idle; the next load replaces the view",
     Banners,
     {Op::LoadTrue, Op::Wait, Op::Reset, Op::LoadTrue},
     State::Requesting,
     2,
     1},
    {"an interstitial shown and closed goes idle and is destroyed",
     {P::Interstitial},
     {Op::LoadTrue, Op::Wait, Op::Show, Op::WaitShort, Op::Close},
     State::Idle,
     1,
     0},
    {"an interstitial shown before it loaded stays loaded and unshown",
     {P::Interstitial},
     {Op::LoadTrue, Op::Show, Op::Wait},
     State::Loaded,
     1,
     1},
};

TEST_F(PlacementTest, StateTable) {
    for (const Row& row : Rows) {
        for (P p : row.placements) {
            SCOPED_TRACE(std::string(row.name) + " / " + Name(p));
            // The framework sets the fixture up once for the whole test, not once per row.
            // Starting over here gives each run an idle manager, empty object lists and cleared
            // settings, so a FailOn in one row cannot reach the next. TearDown comes first because
            // a set-up fixture is already there.
            TearDown();
            SetUp();
            for (Op op : row.script) {
                switch (op) {
                    case Op::LoadTrue:
                        EXPECT_TRUE(Load(p));
                        break;
                    case Op::LoadFalse:
                        EXPECT_FALSE(Load(p));
                        break;
                    case Op::Wait:
                        WaitLoad();
                        break;
                    case Op::WaitShort:
                        Step(6);
                        break;
                    case Op::Show:
                        Show(p);
                        break;
                    case Op::Hide:
                        Hide(p);
                        break;
                    case Op::Close:
                        PressKey(KeyCode::Backspace);
                        break;
                    case Op::Reset:
                        Reset(p);
                        break;
                    case Op::FailOn:
                        Settings::Set("AdsFailLoads", "true");
                        break;
                    case Op::FailOff:
                        Settings::Set("AdsFailLoads", "false");
                        break;
                }
            }
            Step();  // the network lets go of destroyed objects at its next frame
            EXPECT_EQ(StateOf(p), row.final);
            EXPECT_EQ(Created(p), row.created);
            EXPECT_EQ(Live(p), row.live);
            // Holds for each row, so a script that opens an interstitial must also close it.
            EXPECT_FALSE(service->IsFullScreenShowing());
        }
    }
}

TEST_F(PlacementTest, LoadsFinishAfterTheDelayInRealTimeEvenWhilePaused) {
    // With scaled time at a standstill, a load timed by it would never finish, so the last two
    // checks pass only if the delay runs in real time.
    Time::SetTimeScale(0.0f);
    ASSERT_TRUE(ads->LoadBanner());
    ASSERT_TRUE(ads->LoadInterstitial());
    // Stops three frames short of the delay; the six frames further down then end three past it.
    // For a delay of one second that would be frames 57 and 63.
    Step(static_cast<int>(DesktopAdsService::LoadDelay * 60.0f) - 3);
    EXPECT_EQ(ads->BannerState(), State::Requesting);
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    Step(6);
    EXPECT_EQ(ads->BannerState(), State::Loaded);
    EXPECT_TRUE(ads->IsInterstitialLoaded());
}

TEST_F(PlacementTest, BannerViewsStartHiddenAndShowTheirAdOnceItArrives) {
    for (P p : Banners) {
        SCOPED_TRACE(Name(p));
        // A fresh manager for each banner, so that the other one's label cannot turn up in the
        // lists compared below.
        TearDown();
        SetUp();
        const std::string label = p == P::Banner ? "Ad 320x50" : "Ad 300x250";
        ASSERT_TRUE(Load(p));
        WaitLoad();
        EXPECT_THAT(Labels(), testing::IsEmpty()) << "a new view is hidden until shown";
        Show(p);
        EXPECT_THAT(Labels(), testing::ElementsAre(label));
        Hide(p);
        EXPECT_THAT(Labels(), testing::IsEmpty());

        // Shown while the next view is still loading: empty until its ad comes.
        Reset(p);
        ASSERT_TRUE(Load(p));
        // The view has no ad yet, so the call must be remembered: the label has to appear after
        // the wait without a second Show.
        Show(p);
        EXPECT_THAT(Labels(), testing::IsEmpty());
        WaitLoad();
        EXPECT_THAT(Labels(), testing::ElementsAre(label));
    }
}

TEST_F(PlacementTest, FailedInterstitialIsRequestedAgainAtTheNextGameStartAndShows) {
    Settings::Set("AdsFailLoads", "true");
    ASSERT_TRUE(ads->LoadInterstitial());
    WaitLoad();
    ads->ShowInterstitial();  // the result screen asks; nothing is there
    Step(3);
    EXPECT_FALSE(service->IsFullScreenShowing());

    Settings::Set("AdsFailLoads", "false");
    // Accepted because the failure put the placement back to idle; while requesting or loaded it
    // would be refused.
    ASSERT_TRUE(ads->LoadInterstitial());  // the next game scene start
    WaitLoad();
    ASSERT_TRUE(ads->IsInterstitialLoaded());
    ads->ShowInterstitial();
    Step();
    EXPECT_TRUE(service->IsFullScreenShowing());
    EXPECT_THAT(Labels(), testing::ElementsAre("Ad Interstitial"));
}

// Mute is on exactly in the frames between the opening and the closing event.
TEST_F(PlacementTest, SoundIsMutedFromOpeningToClosingOnly) {
    // The banner is loaded and shown first so that there is something to tap before the
    // interstitial opens.
    ASSERT_TRUE(ads->LoadBanner());
    ads->ShowBanner();
    ASSERT_TRUE(ads->LoadInterstitial());
    WaitLoad();
    EXPECT_FALSE(Muted());

    // A banner tap opens and closes the banner's ad; sound is not touched.
    Press(Centre(DesktopAdsService::BannerRect(AdSize::Banner(), AdPosition::Bottom)));
    Step();
    EXPECT_FALSE(Muted());

    ads->ShowInterstitial();
    // Showing only asks for the ad. The mute belongs to the opening event, which comes with a
    // later frame.
    EXPECT_FALSE(Muted()) << "muted before the ad opened";
    // Switching capture off and on drops the lines recorded so far, so the loop reads the events
    // of one frame at a time.
    Trace::SetCapture(false);
    Trace::SetCapture(true);
    bool open = false;
    for (int frame = 0; frame < 30; ++frame) {
        // Twenty frames with the ad open and the rest after its closing, so both sides of the mute
        // are checked over many frames.
        if (frame == 20) input.keys.push_back(KeyCode::Backspace);
        Step();
        for (const std::string& e : AdsTrace()) {
            if (e == "interstitial:opening") open = true;
            if (e == "interstitial:closed") open = false;
        }
        Trace::SetCapture(false);
        Trace::SetCapture(true);
        // Compared in the very frame of the event, so a mute that comes or goes a frame late
        // fails.
        EXPECT_EQ(Muted(), open) << "frame " << frame;
    }
    EXPECT_FALSE(service->IsFullScreenShowing());
}

TEST_F(PlacementTest, SoundMutedByOthersIsLeftAloneByLoadsAndFailures) {
    // Muted before any ad call. Code that switched the sound on after a load or a failed show,
    // without having muted it itself, would be caught at the end.
    sound->Volume().SetMute(true);
    ASSERT_TRUE(ads->LoadBanner());
    Settings::Set("AdsFailLoads", "true");
    ASSERT_TRUE(ads->LoadInterstitial());
    ads->ShowBanner();
    WaitLoad();
    // The load has failed, so no ad opens and no closing event follows that could lift the mute.
    ads->ShowInterstitial();
    Step(3);
    EXPECT_TRUE(Muted());
}

// Calls are traced even when they have no effect: the banner is hidden before it exists, and the
// second load is refused with false because the first is still running.
TEST_F(PlacementTest, EveryCallAndEventIsTracedInOrder) {
    ads->HideBanner();
    ads->LoadInterstitial();
    ads->LoadInterstitial();
    WaitLoad();
    ads->ShowInterstitial();
    // Two frames, because a Backspace in the frame the ad opens does not close it.
    Step(2);
    PressKey(KeyCode::Backspace);
    EXPECT_THAT(AdsTrace(),
                testing::ElementsAre("banner:hide", "interstitial:load=true", "interstitial:load=false",
                                     "interstitial:loaded", "interstitial:show=true", "interstitial:opening",
                                     "interstitial:closed"));
}

// Uses the plain fixture, since no placement is involved.
TEST_F(AdsTest, ASecondManagerRemovesItselfWithoutANetworkOfItsOwn) {
    GameObject* other = GameObject::Create("AdManager (2)");
    other->AddComponent<AdManager>();
    Step();
    EXPECT_EQ(AdManager::Instance(), ads);
    // Only the component goes. The object that carried it stays, which is why it can still be
    // asked.
    EXPECT_EQ(other->GetComponent<AdManager>(), nullptr);
    EXPECT_EQ(other->GetComponent<DesktopAdsService>(), nullptr);
    // The first manager's network must survive the second one's removal.
    EXPECT_TRUE(service->IsInitialized());
}

}  // namespace
