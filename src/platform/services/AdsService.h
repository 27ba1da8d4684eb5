#pragma once
// The mobile ads network as the game sees it: initialise with the application id, then banner views,
// one-shot interstitials and the single rewarded-video object, each loaded with a request and reporting
// back through events. Events arrive later, never inside the call that caused them; a handler may destroy
// the object that raised it. On the desktop a stand-in serves all of this (DesktopAdsService.h).
#include <functional>
#include <memory>
#include <string>

#include "platform/math/Math.h"
#include "platform/time/InplaceFunction.h"

class GameObject;

// Sizes in density-independent pixels, as the network defines them.
struct AdSize {
    int width = 0;
    int height = 0;
    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize MediumRectangle() { return {300, 250}; }
    constexpr bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

// What the game asks for with a load: nothing (no targeting, keywords or test devices).
struct AdRequest {};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

// Subscribing is assigning a handler; an empty handler is skipped.
using AdEvent = InplaceFunction<void()>;
using AdFailedEvent = InplaceFunction<void(const std::string& message)>;
using AdRewardEvent = InplaceFunction<void(const AdReward& reward)>;

class IBannerView {
public:
    virtual ~IBannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    // A shown view stays empty until an ad has arrived, then shows it.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the view; it raises nothing afterwards.
    virtual void Destroy() = 0;

    AdEvent OnAdLoaded;
    AdFailedEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;  // the player tapped the ad
    AdEvent OnAdClosed;   // the player came back from it
    AdEvent OnAdLeavingApplication;
};

// A full-screen ad shown once: after it has been closed it cannot be shown again.
class IInterstitialAd {
public:
    virtual ~IInterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Does nothing unless loaded and not already on screen.
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    AdEvent OnAdLoaded;
    AdFailedEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdClosed;
    AdEvent OnAdLeavingApplication;
};

// The network's one rewarded-video object; loaded again for every video.
class IRewardBasedVideoAd {
public:
    virtual ~IRewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    AdEvent OnAdLoaded;
    AdFailedEvent OnAdFailedToLoad;
    AdEvent OnAdOpening;
    AdEvent OnAdStarted;
    AdEvent OnAdClosed;
    AdRewardEvent OnAdRewarded;
    AdEvent OnAdLeavingApplication;
    AdEvent OnAdCompleted;
};

class IAdsService {
public:
    virtual ~IAdsService() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<IBannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                          AdPosition position) = 0;
    virtual std::shared_ptr<IInterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual IRewardBasedVideoAd* RewardBasedVideo() = 0;
    // True while the network's own full-screen ad is in front of the game in this frame: the game's
    // controls and its back key then get no input, as on a phone, where the ad is a screen of its own.
    virtual bool TakesInput() const { return false; }
    // Where on screen (pixels, origin bottom-left) the ad that takes the input shows its close control;
    // false when there is none to press.
    virtual bool CloseControl(Rect&) const { return false; }
};

class AdsServices {
public:
    // Makes the platform's ads service for the ad manager on `host`; the service lives no longer than the
    // host object. The desktop stand-in unless another factory was installed.
    using Factory = std::function<IAdsService*(GameObject& host)>;
    static IAdsService* Create(GameObject& host);
    static void SetFactory(Factory factory);  // null restores the stand-in

    // Whether any live service takes this frame's input (see IAdsService::TakesInput). Services register
    // for the whole of their life.
    static bool InputTaken();
    // The close control of the first live service that takes the input, for whoever plays the game.
    static bool CloseControl(Rect& out);
    static void Register(const IAdsService* service);
    static void Unregister(const IAdsService* service);
};
