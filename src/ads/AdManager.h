#pragma once
// The game's only contact with the ads network: the bottom banner, the medium rectangle of the pause and
// result screens, the interstitial after some rounds, and a rewarded video the game does not use.
// Each placement keeps a loaded and a requesting flag, so the load requests that every scene start makes
// do not pile up. While an interstitial is open all game sound is muted.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/AdsService.h"
#include "services/SingletonComponent.h"

class GameObject;

class AdManager : public SingletonComponent<AdManager> {
public:
    enum class RewardBasedVideoStatus : int32_t {
        Idle = 0,
        Loading = 1,
        LoadSuccess = 2,
        LoadFailure = 3,
        Playing = 4
    };

    // Supplied by a caller of ShowRewardBasedVideo; an action left empty is skipped.
    struct RewardBasedVideoCallback {
        std::function<void()> OnOpened;
        std::function<void()> OnClosed;
        std::function<void(double amount)> OnRewarded;
    };

    // The publisher's ids, from the settings file.
    static std::string GetAppId();
    static std::string GetAdBannerUnitId();
    static std::string GetAdBannerRectangleUnitId();
    static std::string GetAdInterstitialUnitId();
    static std::string GetAdRewardVideoUnitId();
    static bool IsTestMode() { return false; }

    // Standard banner, bottom of the screen. A new view starts hidden; showing before the ad has arrived
    // is allowed.
    bool LoadBanner();
    void ShowBanner();
    void HideBanner();
    void ResetBanner();
    void SetBannerMock(bool enable);
    bool IsBannerMock() const;

    // Medium rectangle, bottom of the screen.
    bool LoadBannerRectangle();
    void ShowBannerRectangle();
    void HideBannerRectangle();
    void ResetBannerRectangle();
    void SetBannerRectangleMock(bool enable);
    bool IsBannerRectangleMock() const;

    bool LoadInterstitial();
    bool IsInterstitialLoaded() const { return _interstitialLoaded; }
    void ShowInterstitial();

    bool LoadRewardBasedVideo();
    bool ShowRewardBasedVideo(RewardBasedVideoCallback callback);
    bool IsRewardBasedVideoLoaded() const;
    RewardBasedVideoStatus GetRewardBasedVideoStatus() const { return _rewardBasedVideoStatus; }

    // Where a placement stands, from its two flags (debug overlay, trace, tests).
    enum class PlacementState { Idle, Requesting, Loaded };
    PlacementState BannerState() const { return StateOf(_bannerViewLoaded, _bannerViewRequesting); }
    PlacementState BannerRectangleState() const {
        return StateOf(_bannerRectangleViewLoaded, _bannerRectangleViewRequesting);
    }
    PlacementState InterstitialState() const { return StateOf(_interstitialLoaded, _interstitialRequesting); }

    // The network behind the manager (the desktop stand-in unless another was installed).
    IAdsService* Service();

protected:
    void Awake() override;
    void Start() override;

private:
    enum class Placement { Banner, Rectangle, Interstitial, Rewarded };
    enum class Event { Loaded, Failed, Opening, Started, Closed, Rewarded, Leaving, Completed };
    struct BannerFields {
        std::shared_ptr<IBannerView>& view;
        bool& loaded;
        bool& requesting;
    };
    static PlacementState StateOf(bool loaded, bool requesting) {
        return loaded       ? PlacementState::Loaded
               : requesting ? PlacementState::Requesting
                            : PlacementState::Idle;
    }
    BannerFields Fields(Placement p);
    bool LoadBannerView(Placement p);
    void OnBannerEvent(Placement p, const IBannerView* view, Event e, const std::string& message = {});
    void OnInterstitialEvent(const IInterstitialAd* ad, Event e, const std::string& message = {});
    void OnRewardBasedVideoEvent(Event e, double amount = 0.0, const std::string& message = {});

    GameObject* _adBannerMock = nullptr;
    GameObject* _adBannerRectangleMock = nullptr;
    std::shared_ptr<IBannerView> _bannerView;
    bool _bannerViewLoaded = false;
    bool _bannerViewRequesting = false;
    std::shared_ptr<IBannerView> _bannerRectangleView;
    bool _bannerRectangleViewLoaded = false;
    bool _bannerRectangleViewRequesting = false;
    std::shared_ptr<IInterstitialAd> _interstitial;
    bool _interstitialLoaded = false;
    bool _interstitialRequesting = false;
    IRewardBasedVideoAd* _rewardBasedVideo = nullptr;
    std::optional<RewardBasedVideoCallback> _rewardBasedVideoCallback;
    RewardBasedVideoStatus _rewardBasedVideoStatus = RewardBasedVideoStatus::Idle;

    IAdsService* _ads = nullptr;  // lives on this object
};
