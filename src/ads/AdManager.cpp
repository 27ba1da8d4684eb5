/*
 * Loads, shows and hides banner, rectangle, interstitial and rewarded video ads through one ads
 * service, and traces requests and events. A load call starts a request and returns; the outcome
 * arrives later as an event, which a handler turns into the flags or status that decide what the
 * next call may do. Banners and interstitials get a new ad object for each accepted load, while
 * the rewarded video is a single object fetched in Start, so it can't be loaded or shown before
 * that. Callbacks hold weak references to the manager and do nothing once it is gone.
 */
#include "ads/AdManager.h"

#include "platform/io/Settings.h"
#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "services/SimpleSoundManager.h"

namespace {
// The index is a Placement cast to int, so the names must keep the order of that enum, and p must
// be 0 to 3.
const char* PlacementName(int p) {
    static const char* const names[] = {"banner", "rectangle", "interstitial", "rewarded"};
    return names[p];
}
// Indexed by an Event cast to int, from 0 to 7; a new event needs its name at the matching place.
const char* EventName(int e) {
    static const char* const names[] = {"loaded", "failed",   "opening", "started",
                                        "closed", "rewarded", "leaving", "completed"};
    return names[e];
}

void TraceOp(const char* placement, const char* op) {
    if (Trace::enabled()) Trace::Write("ads", {{"placement", placement}, {"op", op}});
}
// The result is true when the request was passed on and false when it was refused, not whether an
// ad came.
void TraceOp(const char* placement, const char* op, bool result) {
    if (Trace::enabled()) Trace::Write("ads", {{"placement", placement}, {"op", op}, {"result", result}});
}

void SetSoundMute(bool mute) {
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->Volume().SetMute(mute);
}
}  // namespace

// The ids are looked up in the settings at each call, not kept, so a changed setting counts from
// the next load.
std::string AdManager::GetAppId() { return Settings::Get("AdAppId"); }
std::string AdManager::GetAdBannerUnitId() { return Settings::Get("AdUnitBanner"); }
std::string AdManager::GetAdBannerRectangleUnitId() { return Settings::Get("AdUnitRectangle"); }
std::string AdManager::GetAdInterstitialUnitId() { return Settings::Get("AdUnitInterstitial"); }
std::string AdManager::GetAdRewardVideoUnitId() { return Settings::Get("AdUnitRewarded"); }

void AdManager::Awake() {
    if (!AwakePersistent()) return;
    // Made now so that loads asked for before the first frame are served; initialised in Start.
    Service();
}

// Creates the service on first use and returns the same one afterwards, so callers needn't care
// whether Awake has run.
IAdsService* AdManager::Service() {
    if (!_ads) _ads = AdsServices::Create(*gameObject());
    return _ads;
}

void AdManager::Start() {
    if (Trace::enabled()) Trace::Write("ads", {{"placement", "sdk"}, {"op", "initialize"}});
    Service()->Initialize(GetAppId());
    _rewardBasedVideo = Service()->RewardBasedVideo();
    // Without a rewarded video object, LoadRewardBasedVideo and ShowRewardBasedVideo return false,
    // and banners and interstitials work as usual.
    if (!_rewardBasedVideo) return;
    WeakRef<AdManager> self(this);
    // Builds a handler bound to one event. Failure and reward carry data of their own, so they
    // have separate lambdas.
    auto on = [self](Event e) {
        return [self, e] {
            if (AdManager* m = self.Get()) m->OnRewardBasedVideoEvent(e);
        };
    };
    _rewardBasedVideo->OnAdLoaded = on(Event::Loaded);
    _rewardBasedVideo->OnAdFailedToLoad = [self](const std::string& message) {
        if (AdManager* m = self.Get()) m->OnRewardBasedVideoEvent(Event::Failed, 0.0, message);
    };
    _rewardBasedVideo->OnAdOpening = on(Event::Opening);
    _rewardBasedVideo->OnAdStarted = on(Event::Started);
    _rewardBasedVideo->OnAdClosed = on(Event::Closed);
    _rewardBasedVideo->OnAdRewarded = [self](const AdReward& reward) {
        if (AdManager* m = self.Get()) m->OnRewardBasedVideoEvent(Event::Rewarded, reward.amount);
    };
    _rewardBasedVideo->OnAdLeavingApplication = on(Event::Leaving);
    _rewardBasedVideo->OnAdCompleted = on(Event::Completed);
}

// ---- Banners ----

AdManager::BannerFields AdManager::Fields(Placement p) {
    // The returned fields refer to the members themselves, so a write through them changes the
    // manager's state. This lets one load routine and one event handler serve both banner sizes.
    if (p == Placement::Rectangle)
        return {_bannerRectangleView, _bannerRectangleViewLoaded, _bannerRectangleViewRequesting};
    return {_bannerView, _bannerViewLoaded, _bannerViewRequesting};
}

// Returns true when a request was started. A banner that is loaded or still pending refuses
// another load, so a caller who wants a fresh one calls the matching reset first.
bool AdManager::LoadBannerView(Placement p) {
    BannerFields f = Fields(p);
    const char* name = PlacementName(static_cast<int>(p));
    if (f.loaded || f.requesting) {
        TraceOp(name, "load", false);
        return false;
    }
    // A view whose load failed (or that was reset) leaves the screen before its successor comes.
    if (f.view) f.view->Destroy();
    bool rectangle = p == Placement::Rectangle;
    f.view = Service()->CreateBannerView(rectangle ? GetAdBannerRectangleUnitId() : GetAdBannerUnitId(),
                                         rectangle ? AdSize::MediumRectangle() : AdSize::Banner(),
                                         AdPosition::Bottom);
    f.loaded = false;
    // Set before LoadAd, so that an answer given inside that call isn't overwritten by this line.
    f.requesting = true;
    TraceOp(name, "load", true);

    WeakRef<AdManager> self(this);
    // Kept only to identify the view: OnBannerEvent compares the pointer and never follows it, so
    // it may outlive the view.
    const IBannerView* view = f.view.get();
    auto on = [self, p, view](Event e) {
        return [self, p, view, e] {
            if (AdManager* m = self.Get()) m->OnBannerEvent(p, view, e);
        };
    };
    f.view->OnAdLoaded = on(Event::Loaded);
    f.view->OnAdFailedToLoad = [self, p, view](const std::string& message) {
        if (AdManager* m = self.Get()) m->OnBannerEvent(p, view, Event::Failed, message);
    };
    f.view->OnAdOpening = on(Event::Opening);
    f.view->OnAdClosed = on(Event::Closed);
    f.view->OnAdLeavingApplication = on(Event::Leaving);
    f.view->LoadAd(AdRequest{});
    // A loaded banner stays hidden until the show method is called.
    f.view->Hide();
    return true;
}

// The trace comes before the check on the view, so late events of a replaced view appear in the
// log but change nothing. Opening, closing and leaving are only traced.
void AdManager::OnBannerEvent(Placement p, const IBannerView* view, Event e, const std::string& message) {
    if (Trace::enabled()) {
        nlohmann::ordered_json fields{{"placement", PlacementName(static_cast<int>(p))},
                                      {"sdkEvent", EventName(static_cast<int>(e))}};
        if (e == Event::Failed) fields["message"] = message;
        Trace::Write("ads", fields);
    }
    BannerFields f = Fields(p);
    // Example: reset, load again, then the first view reports Loaded. Without this check the new
    // view would count as loaded while its own request is pending.
    if (f.view.get() != view) return;  // a replaced view no longer speaks for the placement
    if (e == Event::Loaded) {
        f.loaded = true;
        f.requesting = false;
    } else if (e == Event::Failed) {
        f.loaded = false;
        f.requesting = false;
    }
}

bool AdManager::LoadBanner() { return LoadBannerView(Placement::Banner); }
bool AdManager::LoadBannerRectangle() { return LoadBannerView(Placement::Rectangle); }

// Needs only a view, not a loaded ad, so it may be called while the request is still running.
void AdManager::ShowBanner() {
    TraceOp("banner", "show");
    if (_bannerView) _bannerView->Show();
}
void AdManager::HideBanner() {
    TraceOp("banner", "hide");
    if (_bannerView) _bannerView->Hide();
}
// Clears the flags only. The old view stays as it is, on screen if it was shown, until the next
// LoadBanner destroys it.
void AdManager::ResetBanner() {
    TraceOp("banner", "reset");
    _bannerViewLoaded = false;
    _bannerViewRequesting = false;
}
void AdManager::ShowBannerRectangle() {
    TraceOp("rectangle", "show");
    if (_bannerRectangleView) _bannerRectangleView->Show();
}
void AdManager::HideBannerRectangle() {
    TraceOp("rectangle", "hide");
    if (_bannerRectangleView) _bannerRectangleView->Hide();
}
void AdManager::ResetBannerRectangle() {
    TraceOp("rectangle", "reset");
    _bannerRectangleViewLoaded = false;
    _bannerRectangleViewRequesting = false;
}

void AdManager::SetBannerMock(bool enable) {
    TraceOp("banner", enable ? "mock-on" : "mock-off");
    if (_adBannerMock) _adBannerMock->SetActive(enable);
}
// Without a mock object this is false, even after SetBannerMock(true).
bool AdManager::IsBannerMock() const { return _adBannerMock && _adBannerMock->activeSelf(); }
void AdManager::SetBannerRectangleMock(bool enable) {
    TraceOp("rectangle", enable ? "mock-on" : "mock-off");
    if (_adBannerRectangleMock) _adBannerRectangleMock->SetActive(enable);
}
bool AdManager::IsBannerRectangleMock() const {
    return _adBannerRectangleMock && _adBannerRectangleMock->activeSelf();
}

// ---- Interstitial ----

bool AdManager::LoadInterstitial() {
    // The loaded flag stays set while the ad is on screen, so the next one can be requested only
    // after Closed or Failed.
    if (_interstitialLoaded || _interstitialRequesting) {
        TraceOp("interstitial", "load", false);
        return false;
    }
    if (_interstitial) _interstitial->Destroy();
    _interstitial = Service()->CreateInterstitial(GetAdInterstitialUnitId());
    _interstitialLoaded = false;
    _interstitialRequesting = true;
    TraceOp("interstitial", "load", true);

    WeakRef<AdManager> self(this);
    // Serves as an identity, as with the banner views, so events of an earlier interstitial are
    // ignored.
    const IInterstitialAd* ad = _interstitial.get();
    auto on = [self, ad](Event e) {
        return [self, ad, e] {
            if (AdManager* m = self.Get()) m->OnInterstitialEvent(ad, e);
        };
    };
    _interstitial->OnAdLoaded = on(Event::Loaded);
    _interstitial->OnAdFailedToLoad = [self, ad](const std::string& message) {
        if (AdManager* m = self.Get()) m->OnInterstitialEvent(ad, Event::Failed, message);
    };
    _interstitial->OnAdOpening = on(Event::Opening);
    _interstitial->OnAdClosed = on(Event::Closed);
    _interstitial->LoadAd(AdRequest{});
    return true;
}

// Does nothing unless the ad has loaded; the trace records which case it was.
void AdManager::ShowInterstitial() {
    TraceOp("interstitial", "show", _interstitialLoaded);
    if (_interstitialLoaded && _interstitial) _interstitial->Show();
}

void AdManager::OnInterstitialEvent(const IInterstitialAd* ad, Event e, const std::string& message) {
    if (Trace::enabled()) {
        nlohmann::ordered_json fields{{"placement", "interstitial"},
                                      {"sdkEvent", EventName(static_cast<int>(e))}};
        if (e == Event::Failed) fields["message"] = message;
        Trace::Write("ads", fields);
    }
    if (_interstitial.get() != ad) return;
    switch (e) {
        case Event::Loaded:
            _interstitialLoaded = true;
            _interstitialRequesting = false;
            break;
        // The game's sound is muted from here until Closed, which must undo it.
        case Event::Opening:
            SetSoundMute(true);
            break;
        // An interstitial is used once: closing drops it and clears both flags, so the next show
        // needs a new LoadInterstitial.
        case Event::Closed:
            _interstitial->Destroy();
            _interstitial.reset();
            _interstitialLoaded = false;
            _interstitialRequesting = false;
            SetSoundMute(false);
            break;
        // Clearing the flags lets the caller try again. The sound is left alone, as muting belongs
        // to Opening.
        case Event::Failed:
            _interstitial->Destroy();
            _interstitial.reset();
            _interstitialLoaded = false;
            _interstitialRequesting = false;
            break;
        default:
            break;
    }
}

// ---- Rewarded video ----

bool AdManager::LoadRewardBasedVideo() {
    // An empty unit id means there is nothing to load. Unlike the other kinds, a load already
    // running or finished doesn't refuse a new one.
    std::string unitId = GetAdRewardVideoUnitId();
    if (unitId.empty() || !_rewardBasedVideo) {
        TraceOp("rewarded", "load", false);
        return false;
    }
    TraceOp("rewarded", "load", true);
    // Drops the callback of the previous show, so events from this load don't reach its caller.
    // The status is set before LoadAd for the same reason as the banner's requesting flag.
    _rewardBasedVideoCallback.reset();
    _rewardBasedVideoStatus = RewardBasedVideoStatus::Loading;
    _rewardBasedVideo->LoadAd(AdRequest{}, unitId);
    return true;
}

bool AdManager::ShowRewardBasedVideo(RewardBasedVideoCallback callback) {
    if (!IsRewardBasedVideoLoaded()) {
        TraceOp("rewarded", "show", false);
        return false;
    }
    TraceOp("rewarded", "show", true);
    // Stored before Show, since the opening event may come from inside that call. When the show is
    // refused, the callback passed in is dropped and an earlier one stays.
    _rewardBasedVideoCallback = std::move(callback);
    _rewardBasedVideo->Show();
    return true;
}

// Asks the video object itself, not the status kept here.
bool AdManager::IsRewardBasedVideoLoaded() const {
    return _rewardBasedVideo && _rewardBasedVideo->IsLoaded();
}

void AdManager::OnRewardBasedVideoEvent(Event e, double amount, const std::string& message) {
    if (Trace::enabled()) {
        nlohmann::ordered_json fields{{"placement", "rewarded"},
                                      {"sdkEvent", EventName(static_cast<int>(e))}};
        if (e == Event::Failed) fields["message"] = message;
        if (e == Event::Rewarded) fields["amount"] = amount;
        Trace::Write("ads", fields);
    }
    // A copy: the caller's action may show another video and replace the callback.
    auto invoke = [this](std::function<void()> RewardBasedVideoCallback::*action) {
        // Takes a pointer to the callback member to run; a missing callback or an empty function
        // is skipped.
        if (!_rewardBasedVideoCallback) return;
        std::function<void()> f = (*_rewardBasedVideoCallback).*action;
        if (f) f();
    };
    switch (e) {
        case Event::Loaded:
            _rewardBasedVideoStatus = RewardBasedVideoStatus::LoadSuccess;
            break;
        case Event::Failed:
            _rewardBasedVideoStatus = RewardBasedVideoStatus::LoadFailure;
            break;
        case Event::Opening:
            // The status changes before the caller's action runs. In the Closed case this matters
            // most: if OnClosed loads the next video, the status must end as Loading and not be
            // put back to Idle.
            _rewardBasedVideoStatus = RewardBasedVideoStatus::Playing;
            invoke(&RewardBasedVideoCallback::OnOpened);
            break;
        case Event::Closed:
            _rewardBasedVideoStatus = RewardBasedVideoStatus::Idle;
            // The callback is kept after closing, so a reward reported after Closed still reaches
            // OnRewarded.
            invoke(&RewardBasedVideoCallback::OnClosed);
            break;
        case Event::Rewarded:
            // Handled apart from invoke because this action takes the amount. It is copied first
            // for the same reason, and the status doesn't change.
            if (_rewardBasedVideoCallback && _rewardBasedVideoCallback->OnRewarded) {
                std::function<void(double)> f = _rewardBasedVideoCallback->OnRewarded;
                f(amount);
            }
            break;
        default:
            break;
    }
}
