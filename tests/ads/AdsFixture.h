/*
 * Gives each test a reset engine with one sound manager and one ad manager, and moves time only in
 * whole frames of fixed length. SetUp installs the factory before the manager is added, so the
 * manager's network is the counting one. Tests call the manager, step frames, and read the outcome
 * from three places: the service's weak lists, the labels of the visible placeholders, and the
 * captured trace.
 */
#pragma once
// The start-up scene's sound and ad managers over the desktop stand-in, with scripted input, a counting
// ads service and the trace captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/Settings.h"
#include "platform/io/Trace.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/services/DesktopAdsService.h"
#include "platform/time/Time.h"
#include "services/SimpleSoundManager.h"
#include "support/ScriptedPointer.h"
#include "support/TraceLines.h"

namespace adstest {

// A fixed step lets tests turn seconds into frames by multiplying by 60.
constexpr float Dt = 1.0f / 60.0f;

// Remembers every object the game asked the network for, to tell how many exist and how many are gone.
class CountingAdsService : public DesktopAdsService {
public:
    std::shared_ptr<IBannerView> CreateBannerView(const std::string& id, AdSize size,
                                                  AdPosition pos) override {
        // The list gets a weak pointer only, so counting an object does not keep it alive.
        auto v = DesktopAdsService::CreateBannerView(id, size, pos);
        (size == AdSize::Banner() ? banners : rectangles).push_back(v);
        return v;
    }
    std::shared_ptr<IInterstitialAd> CreateInterstitial(const std::string& id) override {
        auto v = DesktopAdsService::CreateInterstitial(id);
        interstitials.push_back(v);
        return v;
    }
    template <typename T>
    static int Live(const std::vector<std::weak_ptr<T>>& v) {
        // An entry expires when the last owner lets go of its object.
        return static_cast<int>(std::count_if(v.begin(), v.end(), [](auto& w) { return !w.expired(); }));
    }
    // Entries are never taken out, so the size is the number made since the service was created.
    std::vector<std::weak_ptr<IBannerView>> banners, rectangles;
    std::vector<std::weak_ptr<IInterstitialAd>> interstitials;
};

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Settings::Reset();
        Settings::LoadFile("");  // no settings file: every id is what the test sets
        Screen::SetSize(750, 1334);
        Screen::ClearSafeArea();
        ProgramOptions::SetCurrent(ProgramOptions{});
        Trace::SetCapture(true);
        // Must come before the ad manager is added below, because its service is looked up before
        // the first frame has run.
        AdsServices::SetFactory(
            [](GameObject& host) -> IAdsService* { return host.AddComponent<CountingAdsService>(); });
        Input::AddSource(&input);
        sound = GameObject::Create("SimpleSoundManager")->AddComponent<SimpleSoundManager>();
        ads = GameObject::Create("AdManager")->AddComponent<AdManager>();
        service = ads->GetComponent<CountingAdsService>();
        ASSERT_NE(service, nullptr);
        Engine::Frame(Dt);  // first frame: the network is initialised
        ClearTrace();
    }
    // Puts the shared state back: the engine's objects, the factory, the options, the trace and
    // the settings outlive a test object. Some tests also call this and SetUp themselves between
    // rows.
    void TearDown() override {
        Engine::Reset();
        AdsServices::SetFactory(nullptr);
        ProgramOptions::SetCurrent(ProgramOptions{});
        Trace::SetCapture(false);
        Settings::Reset();
        Screen::ClearSafeArea();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(Dt);
    }
    // Long enough for any load to finish.
    void WaitLoad() { Step(static_cast<int>(DesktopAdsService::LoadDelay * 60.0f) + 6); }
    // Down for one frame and up for the next, so a press takes two frames. The pointer stays where
    // it was put.
    void Press(Vector3 at) {
        input.pointer = at;
        input.down = true;
        Step();
        input.down = false;
        Step();
    }
    void PressKey(KeyCode k) {
        input.keys.push_back(k);
        Step();
    }
    // Replaces the whole set of options, so the others return to their defaults.
    static void SetNoAds(bool on) {
        ProgramOptions o;
        o.noAds = on;
        ProgramOptions::SetCurrent(o);
    }
    static Vector3 Centre(Rect r) { return r.center(); }

    bool Muted() const { return sound->Volume().Mute(); }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        service->ForEachPlaceholder(
            [&out](const DesktopAdsService::Placeholder& p) { out.push_back(p.label); });
        return out;
    }
    // "placement:op" or "placement:event" of every ads trace line since the last clear.
    std::vector<std::string> AdsTrace() const {
        std::vector<std::string> out;
        for (auto& j : TraceLines("ads")) {
            std::string what =
                j.contains("op") ? j["op"].get<std::string>() : j["sdkEvent"].get<std::string>();
            // Calls have an op, events an sdkEvent, and only calls that report a result get a
            // suffix. A load that returned true on the interstitial reads
            // "interstitial:load=true", while hiding a banner reads just "banner:hide".
            if (j.contains("op") && j.contains("result"))
                what += j["result"].get<bool>() ? "=true" : "=false";
            out.push_back(j["placement"].get<std::string>() + ":" + what);
        }
        return out;
    }

    ScriptedPointer input;
    // The engine owns these three. They are dead after Engine::Reset, and SetUp fills them anew.
    SimpleSoundManager* sound = nullptr;
    AdManager* ads = nullptr;
    CountingAdsService* service = nullptr;
};

}  // namespace adstest
