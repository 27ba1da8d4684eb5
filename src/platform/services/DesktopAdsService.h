#pragma once
// The ads network on the desktop: behaves like the real one at its edges, with placeholders for the ads.
//
// - Every load finishes LoadDelay seconds of real (unscaled) time later, so a paused game still gets its
//   ads; it fails instead when the setting "AdsFailLoads" is true at the time of the request.
// - Banners are framed placeholders ("Ad 320x50", "Ad 300x250") centred at the bottom of the safe area,
//   sized in dp at DesignPixelsPerDp design pixels each and scaled with the UI like the 750 x 1334 design.
//   A press on one raises opening and leaving-the-application, and closed on the next frame.
// - A shown interstitial or rewarded video covers the whole screen from the frame after Show until the
//   player presses its close button (pointer 0) or the Backspace key; a rewarded video completes and
//   rewards after VideoLength seconds. Input in the frame it opened does not close it.
// - Placeholders are drawn above the whole game picture, fade cover included, as the phone's native ad
//   views are. With --no-ads (ProgramOptions::noAds) none of them is drawn or tapped; a full-screen ad
//   then closes itself on the frame after it opened, so the game's flow and events are unchanged.
// - While a full-screen ad is in front (from the frame after it opened to the frame it closes, that one
//   included) it takes the input: the game's controls get no press and its back key does nothing
//   (TakesInput), so the press or the Backspace that closes the ad does not reach the game beneath.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/ScreenDrawable.h"
#include "platform/services/AdsService.h"
#include "platform/time/InplaceFunction.h"

class DesktopAdsService : public ScreenDrawable, public IAdsService {
public:
    static constexpr float LoadDelay = 0.5f;
    static constexpr float VideoLength = 2.0f;
    static constexpr double RewardAmount = 1.0;
    static constexpr float DesignPixelsPerDp = 2.0f;  // the 750 x 1334 design is a 375 x 667 dp phone
    static constexpr float EdgeMargin = 16.0f;        // design pixels between a banner and its screen edge
    // Above the game's UI, under the rate prompt (29000), the fade cover (30000) and the quit dialog: a
    // stand-in fades with the scene and dims under a dialog like everything else on the screen.
    static constexpr int AdsDrawOrder = 28000;
    static constexpr const char* FailMessage = "No fill";

    static bool PlaceholdersHidden();  // --no-ads
    // Screen pixels per design pixel, as the UI canvas scales the 750 x 1334 design.
    static float UiScale();

    DesktopAdsService();
    ~DesktopAdsService() override;

    // IAdsService
    void Initialize(const std::string& appId) override;
    std::shared_ptr<IBannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                  AdPosition position) override;
    std::shared_ptr<IInterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    IRewardBasedVideoAd* RewardBasedVideo() override;
    bool TakesInput() const override;
    bool CloseControl(Rect& out) const override;

    // What the frame shows, in screen pixels, for drawing and for tests.
    struct Placeholder {
        enum class Kind { Banner, FullScreen };
        Kind kind = Kind::Banner;
        Rect rect;
        const std::string& label;  // "Ad 320x50", "Ad 300x250", "Ad Interstitial", "Ad Rewarded Video"
    };
    void ForEachPlaceholder(const InplaceFunction<void(const Placeholder&)>& fn) const;
    static Rect BannerRect(AdSize size, AdPosition position);
    static Rect CloseButtonRect();
    bool IsInitialized() const { return _initialized; }
    bool IsFullScreenShowing() const;

    struct Ad;  // one banner view, interstitial or the rewarded video

protected:
    void Awake() override;
    void Update() override;
    void DrawScreen() override;

private:
    void DrawPlaceholders();
    void StepLoad(Ad& ad, float dt);
    void StepFullScreen(Ad& ad, float dt);
    void StepBannerTap(Ad& ad);

    bool _initialized = false;
    int _stepFrame = -1;                    // the frame of the last Update
    bool _coveredAtStepStart = false;       // a full-screen ad was in front when that Update began
    std::vector<std::shared_ptr<Ad>> _ads;  // creation order; destroyed ones leave at the end of Update
    std::shared_ptr<IRewardBasedVideoAd> _rewarded;  // the one object, created with the service
};
