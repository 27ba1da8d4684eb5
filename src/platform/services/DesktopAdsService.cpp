#include "platform/services/DesktopAdsService.h"

#include <algorithm>

#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/Settings.h"
#include "platform/objects/GameObject.h"
#include "platform/render/Draw2D.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

// The state the service steps, apart from the interface the game sees. A full-screen ad goes from
// loading to hasContent, showRequested, showing and back to empty. The Raise methods are virtual
// because the event handlers live in the interface classes, which this type does not know.
struct DesktopAdsService::Ad {
    enum class Kind { Banner, Interstitial, Rewarded };

    Ad(Kind k, std::string l, AdSize s = {}, AdPosition p = AdPosition::Bottom)
        : kind(k), label(std::move(l)), size(s), position(p) {}
    virtual ~Ad() = default;

    virtual void RaiseLoaded() = 0;
    virtual void RaiseFailed(const std::string& message) = 0;
    virtual void RaiseOpening() = 0;
    virtual void RaiseClosed() = 0;
    virtual void RaiseLeaving() = 0;
    virtual void RaiseStarted() {}
    virtual void RaiseCompleted() {}
    virtual void RaiseRewarded(const AdReward&) {}

    // A second call before the first load ends starts the delay again. hasContent is left alone,
    // so a banner keeps its old ad on screen while the next one loads.
    void StartLoad() {
        if (destroyed) return;
        loading = true;
        loadFails = Settings::GetBool("AdsFailLoads");
        loadLeft = LoadDelay;
    }
    // Leaves a request that StepFullScreen picks up. A call before the ad has loaded is dropped,
    // not remembered for later.
    void RequestShow() {
        if (!destroyed && hasContent && !showing) showRequested = true;
    }

    Kind kind;
    std::string label;
    AdSize size;
    AdPosition position;
    bool destroyed = false;
    bool loading = false;
    bool loadFails = false;
    float loadLeft = 0.0f;
    bool hasContent = false;  // a banner has an ad to show; a full-screen ad is ready
    bool visible = true;      // banners: a new view shows itself, as the network's do
    bool showRequested = false;
    bool showing = false;
    // Seconds of video left; it is set for interstitials too but counts down for rewarded videos
    // alone.
    float playLeft = 0.0f;
    bool completed = false;
    bool returnPending = false;  // a banner tap comes back (closed) on the next frame
};

namespace {
using Ad = DesktopAdsService::Ad;

// A handler may reassign or clear its own event; call a copy.
template <typename E, typename... A>
void Raise(const E& event, const A&... args) {
    E copy = event;
    if (copy) copy(args...);
}

std::string SizeLabel(AdSize s) { return "Ad " + std::to_string(s.width) + "x" + std::to_string(s.height); }

// The events every kind of ad raises, each through the handlers of its own interface.
template <typename Interface>
class StandIn : public Interface, public Ad {
public:
    using Ad::Ad;
    void RaiseLoaded() override { Raise(this->OnAdLoaded); }
    void RaiseFailed(const std::string& m) override { Raise(this->OnAdFailedToLoad, m); }
    void RaiseOpening() override { Raise(this->OnAdOpening); }
    void RaiseClosed() override { Raise(this->OnAdClosed); }
    void RaiseLeaving() override { Raise(this->OnAdLeavingApplication); }
};

class StandInBanner final : public StandIn<IBannerView> {
public:
    StandInBanner(AdSize s, AdPosition p) : StandIn(Kind::Banner, SizeLabel(s), s, p) {}
    void LoadAd(const AdRequest&) override { StartLoad(); }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    // Just a mark: the object stays in the service's list until the end of Update, so a handler
    // can destroy the very ad that is raising its event.
    void Destroy() override { destroyed = true; }
};

class StandInInterstitial final : public StandIn<IInterstitialAd> {
public:
    StandInInterstitial() : StandIn(Kind::Interstitial, "Ad Interstitial") {}
    void LoadAd(const AdRequest&) override { StartLoad(); }
    bool IsLoaded() const override { return !destroyed && hasContent; }
    void Show() override { RequestShow(); }
    void Destroy() override { destroyed = true; }
};

class StandInRewarded final : public StandIn<IRewardBasedVideoAd> {
public:
    StandInRewarded() : StandIn(Kind::Rewarded, "Ad Rewarded Video") {}
    // Refused while the video plays, as it would clear the content of the ad on screen. Otherwise
    // the old video is given up at once and IsLoaded is false until the new load succeeds.
    void LoadAd(const AdRequest&, const std::string& adUnitId) override {
        if (showing) return;
        hasContent = false;
        StartLoad();
        // Must follow StartLoad, which sets loadFails from the setting. The failure is still
        // reported after the usual delay.
        if (adUnitId.empty()) loadFails = true;  // the network refuses a request without a unit
    }
    bool IsLoaded() const override { return hasContent && !showing; }
    void Show() override { RequestShow(); }

    void RaiseStarted() override { Raise(OnAdStarted); }
    void RaiseCompleted() override { Raise(OnAdCompleted); }
    void RaiseRewarded(const AdReward& r) override { Raise(OnAdRewarded, r); }
};

Rect ScreenRect() {
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Moves each edge in by d: 640 x 100 with d = 2 becomes 636 x 96.
Rect Inset(Rect r, float d) { return {r.x + d, r.y + d, r.width - 2.0f * d, r.height - 2.0f * d}; }

// A calm panel in the house colours: a navy face with a fine lighter rim, a small "AD" tag in the corner
// and the placement named in muted letters, so the stand-in reads as a reserved place and not as a fault.
const Color FrameColor = Color::Hex(0x3d4680);
const Color FillColor = Color::Hex(0x222849);
const Color LabelColor = Color::Hex(0xd9dcf0);
const Color HintColor = Color::Hex(0xa9b0d6);
const Color ScreenColor = Color::Hex(0x12162f);
const Color TagColor = Color::Hex(0xffd166);
const Color TagTextColor = Color::Hex(0x141830);

// The tag sits in the panel's top-left corner; y grows upwards, hence the subtraction from yMax.
// At s = 1 a panel 100 high gives h = min(30, 42) = 30, w = 51 and a margin of min(8, 9) = 8. The
// second limits keep the tag inside a very low panel.
void DrawTag(Rect panel, float s) {
    const float h = std::min(30.0f * s, panel.height * 0.42f), w = h * 1.7f, m = std::min(8.0f * s, h * 0.3f);
    const Rect tag{panel.x + m, panel.yMax() - m - h, w, h};
    Draw2D::FillRect(tag, TagColor);
    Draw2D::Text("AD", tag, h * 0.7f, TagTextColor, TextAlign::MiddleCenter, true);
}
const Color ProgressColor = Color::Hex(0xf0b429);
}  // namespace

float DesktopAdsService::UiScale() {
    Rect root;
    UIMapping map;
    Canvas::RootLayout(root, map);
    return map.sx;
}

bool DesktopAdsService::PlaceholdersHidden() { return ProgramOptions::current().noAds; }

DesktopAdsService::DesktopAdsService() {
    drawOrder = AdsDrawOrder;
    AdsServices::Register(this);
    // Held twice: in _ads to be stepped and drawn like the others, in _rewarded to be handed out
    // through its interface. Its interface has no Destroy, so the clean-up in Update leaves it in
    // the list.
    auto rewarded = std::make_shared<StandInRewarded>();
    _ads.push_back(rewarded);
    _rewarded = rewarded;
}

DesktopAdsService::~DesktopAdsService() { AdsServices::Unregister(this); }

void DesktopAdsService::Awake() { drawOrder = AdsDrawOrder; }

// The stand-in serves loads before and without initialisation, as the network does.
void DesktopAdsService::Initialize(const std::string&) { _initialized = true; }

// The list shares ownership with the caller. Letting go of the returned pointer does not remove
// the banner; that takes Destroy.
std::shared_ptr<IBannerView> DesktopAdsService::CreateBannerView(const std::string&, AdSize size,
                                                                 AdPosition position) {
    auto banner = std::make_shared<StandInBanner>(size, position);
    _ads.push_back(banner);
    return banner;
}

std::shared_ptr<IInterstitialAd> DesktopAdsService::CreateInterstitial(const std::string&) {
    auto interstitial = std::make_shared<StandInInterstitial>();
    _ads.push_back(interstitial);
    return interstitial;
}

// The service keeps ownership, so the pointer must not be used after the service is gone.
IRewardBasedVideoAd* DesktopAdsService::RewardBasedVideo() { return _rewarded.get(); }

// Destroyed ads are skipped because they can still be in the list, with showing set, until Update
// ends.
bool DesktopAdsService::IsFullScreenShowing() const {
    return std::any_of(_ads.begin(), _ads.end(), [](const auto& a) { return !a->destroyed && a->showing; });
}

Rect DesktopAdsService::BannerRect(AdSize size, AdPosition position) {
    float s = UiScale() * DesignPixelsPerDp;
    float w = static_cast<float>(size.width) * s;
    float h = static_cast<float>(size.height) * s;
    Rect safe = Screen::safeArea();
    float x = safe.x + (safe.width - w) * 0.5f;
    // Clear of the screen's edge: a stand-in flush against it reads as cut off.
    const float margin = EdgeMargin * UiScale();
    float y = position == AdPosition::Bottom ? safe.y + margin : safe.yMax() - h - margin;
    return {x, y, w, h};
}

// Drawing, the press test and CloseControl all take the button from here, so what is seen is what
// can be pressed.
Rect DesktopAdsService::CloseButtonRect() {
    float s = UiScale();
    float size = 88.0f * s;
    float margin = 24.0f * s;
    Rect safe = Screen::safeArea();
    return {safe.xMax() - margin - size, safe.yMax() - margin - size, size, size};
}

// Counts down and ends the load in the first step that reaches zero: with dt = 0.2 the 0.5 s delay
// runs out in the third. A failure leaves hasContent as it was.
void DesktopAdsService::StepLoad(Ad& ad, float dt) {
    if (!ad.loading) return;
    ad.loadLeft -= dt;
    if (ad.loadLeft > 0.0f) return;
    // Cleared before the events, so that a handler can start the next load without it being
    // cancelled here.
    ad.loading = false;
    if (ad.loadFails) {
        ad.RaiseFailed(FailMessage);
    } else {
        // Set before the event, so that IsLoaded and Show already work inside the loaded handler.
        ad.hasContent = true;
        ad.RaiseLoaded();
    }
}

// One step per Update for an interstitial or video: it opens in one step, and playing and closing
// start in the next. A video closed before its time raises closed without completed or rewarded.
// If it ends in the very step that closes it, the order is completed, rewarded, closed.
void DesktopAdsService::StepFullScreen(Ad& ad, float dt) {
    if (ad.showRequested && !ad.showing) {
        // showRequested stays set, so the request is tried again in each Update until the other ad
        // has closed.
        if (IsFullScreenShowing()) return;  // one at a time; this one waits its turn
        ad.showRequested = false;
        ad.showing = true;
        ad.playLeft = VideoLength;
        ad.completed = false;
        ad.RaiseOpening();
        if (!ad.destroyed && ad.kind == Ad::Kind::Rewarded) ad.RaiseStarted();
        return;  // input of the opening frame belongs to what was on screen before
    }
    if (!ad.showing) return;
    if (ad.kind == Ad::Kind::Rewarded && !ad.completed) {
        ad.playLeft -= dt;
        // With placeholders hidden the video completes at once, so the reward still comes before
        // the close below.
        if (ad.playLeft <= 0.0f || PlaceholdersHidden()) {
            // Set before the events, so that each showing completes and rewards at most once.
            ad.completed = true;
            ad.RaiseCompleted();
            if (ad.destroyed) return;
            ad.RaiseRewarded(AdReward{"Reward", RewardAmount});
            if (ad.destroyed) return;
        }
    }
    bool close = PlaceholdersHidden() || Input::GetKeyDown(KeyCode::Backspace) ||
                 Input::GetKeyDown(KeyCode::PadB) ||
                 (Input::GetMouseButtonDown(0) && CloseButtonRect().Contains(Input::mousePosition()));
    if (!close) return;
    // Both are cleared before the event: a closed handler often loads the next ad, and the
    // rewarded LoadAd ignores calls while showing is set. Clearing hasContent means this ad needs
    // a new load before another Show.
    ad.showing = false;
    ad.hasContent = false;
    ad.RaiseClosed();
}

// Opening and leaving come now, closed in the next Update. If the opening handler destroys the
// banner, the other two are not raised.
void DesktopAdsService::StepBannerTap(Ad& ad) {
    ad.returnPending = true;
    ad.RaiseOpening();
    if (!ad.destroyed) ad.RaiseLeaving();
}

// Whatever order the frame's Update hooks run in, the answer is whether an ad was in front when the frame
// began: before this service's Update that is the current state, after it the state it started from.
bool DesktopAdsService::TakesInput() const {
    if (!isActiveAndEnabled()) return false;
    // An ad closed in this Update still counts as in front for the rest of the frame, so the
    // closing press does not reach the game. An ad opened in it counts from the next frame.
    if (_stepFrame == Time::frameCount()) return _coveredAtStepStart;
    return IsFullScreenShowing();
}

bool DesktopAdsService::CloseControl(Rect& out) const {
    out = CloseButtonRect();
    return true;
}

void DesktopAdsService::Update() {
    float dt = Time::unscaledDeltaTime();
    // Taken before any ad is stepped; the press that closes an ad below must not also tap a banner
    // under it.
    bool coveredBefore = IsFullScreenShowing();
    _stepFrame = Time::frameCount();
    _coveredAtStepStart = coveredBefore;
    // Index loops: handlers create and destroy ads while we go. The list only grows until the end of
    // this step (destroyed ads are dropped below), so every ad stays alive without a reference of ours.
    for (size_t i = 0; i < _ads.size(); ++i) {
        Ad* ad = _ads[i].get();
        if (ad->destroyed) continue;
        StepLoad(*ad, dt);
        // Checked again because the load handlers may have destroyed the ad.
        if (!ad->destroyed && ad->kind != Ad::Kind::Banner) StepFullScreen(*ad, dt);
    }
    // Banner taps: the view drawn last is on top and takes the press.
    bool tapTaken =
        coveredBefore || IsFullScreenShowing() || PlaceholdersHidden() || !Input::GetMouseButtonDown(0);
    Vector3 p = Input::mousePosition();
    for (size_t i = _ads.size(); i-- > 0;) {
        if (i >= _ads.size()) continue;
        Ad* ad = _ads[i].get();
        if (ad->destroyed || ad->kind != Ad::Kind::Banner) continue;
        // Handled before the tap test, so closed arrives even when the press is already taken or
        // an ad is in front. The banner takes no new tap in this frame.
        if (ad->returnPending) {
            ad->returnPending = false;
            ad->RaiseClosed();
            continue;
        }
        // A hidden or empty banner does not catch the press; it goes on to the banners beneath.
        if (tapTaken || !ad->visible || !ad->hasContent || !BannerRect(ad->size, ad->position).Contains(p))
            continue;
        tapTaken = true;
        StepBannerTap(*ad);
    }
    // Drops the service's share; a caller that still holds the pointer keeps the object itself
    // alive.
    std::erase_if(_ads, [](const std::shared_ptr<Ad>& a) { return a->destroyed; });
}

// Banners come first and the full-screen ad last, so that drawing in this order puts it on top.
// `fn` must not create ads, as that could move the list being walked, and must not keep the
// Placeholder, whose label refers to the ad's own string.
void DesktopAdsService::ForEachPlaceholder(const InplaceFunction<void(const Placeholder&)>& fn) const {
    if (PlaceholdersHidden()) return;
    for (const auto& ad : _ads)
        if (ad->kind == Ad::Kind::Banner && !ad->destroyed && ad->visible && ad->hasContent)
            fn(Placeholder{Placeholder::Kind::Banner, BannerRect(ad->size, ad->position), ad->label});
    for (const auto& ad : _ads)
        if (ad->kind != Ad::Kind::Banner && !ad->destroyed && ad->showing)
            fn(Placeholder{Placeholder::Kind::FullScreen, ScreenRect(), ad->label});
}

void DesktopAdsService::DrawScreen() {
    if (!Draw2D::Active()) return;
    // The placeholders hold still: the renderer may keep them as a picture.
    Draw2D::BeginPicture(this);
    DrawPlaceholders();
    Draw2D::EndPicture(this);
}

void DesktopAdsService::DrawPlaceholders() {
    float s = UiScale();
    float progress = -1.0f;
    for (const auto& ad : _ads)
        if (ad->kind == Ad::Kind::Rewarded && ad->showing)
            progress = ad->completed ? 1.0f : std::clamp(1.0f - ad->playLeft / VideoLength, 0.0f, 1.0f);
    ForEachPlaceholder([s, progress](const Placeholder& ph) {
        if (ph.kind == Placeholder::Kind::Banner) {
            Draw2D::FillRect(ph.rect, FrameColor);
            Draw2D::FillRect(Inset(ph.rect, 2.0f * s), FillColor);
            DrawTag(ph.rect, s);
            Draw2D::Text(ph.label, ph.rect, std::min(ph.rect.height * 0.34f, 34.0f * s), HintColor);
            return;
        }
        Draw2D::FillRect(ph.rect, ScreenColor);
        Rect safe = Screen::safeArea();
        Rect panel{safe.x + (safe.width - 600.0f * s) * 0.5f, safe.y + (safe.height - 800.0f * s) * 0.5f,
                   600.0f * s, 800.0f * s};
        Draw2D::FillRect(panel, FrameColor);
        Draw2D::FillRect(Inset(panel, 2.0f * s), FillColor);
        DrawTag(panel, s);
        Draw2D::Text(ph.label, panel, 48.0f * s, LabelColor);
        Rect hint{panel.x, panel.y + 40.0f * s, panel.width, 60.0f * s};
        Draw2D::Text("Backspace or \xc3\x97 closes", hint, 28.0f * s, HintColor);
        if (progress >= 0.0f) {
            Rect bar{panel.x + 40.0f * s, panel.y + 140.0f * s, (panel.width - 80.0f * s), 16.0f * s};
            Draw2D::FillRect(bar, HintColor);
            Draw2D::FillRect({bar.x, bar.y, bar.width * progress, bar.height}, ProgressColor);
        }
        Rect close = CloseButtonRect();
        Draw2D::FillRect(close, FrameColor);
        Draw2D::FillRect(Inset(close, 3.0f * s), FillColor);
        Draw2D::Text("\xc3\x97", close, close.height * 0.7f, LabelColor);
    });
}
