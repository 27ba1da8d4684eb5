// The game's mix measured as a player's ears and a broadcast meter take it: a whole round played by the
// bot from the title, recorded from OpenAL Soft (MixRecording.h) three times over (the mix, the music
// alone, the effects alone), and every effect alone at the game's gains.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/AutoPlayer.h"
#include "platform/app/Application.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OutputLimiter.h"
#include "platform/input/Input.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/Trace.h"
#include "platform/math/Random.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "scenes/SceneRegistry.h"
#include "services/BgmId.h"
#include "services/SeId.h"
#include "services/SimpleSoundManager.h"
#include "shell/Initialize.h"
#include "shell/TitleScene.h"
#include "support/LoudnessMeter.h"
#include "support/MixRecording.h"
#include "support/TraceLines.h"

namespace fs = std::filesystem;

namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr int AloneFrames = 150;  // between two effects played alone

std::string Env(const char* name, const char* otherwise = "") {
    const char* v = std::getenv(name);
    return v ? v : otherwise;
}

// The child's part: the title, then a round played by the bot to its result, with every limiter off
// (LB_MIX_LIMITER=on keeps the game's own). LB_MIX_STEM "music" or "effects" leaves only that part
// audible (the other's volume at 0), so the three runs line up sample for sample.
TEST(RoundMix, Child) {
    if (Env("LB_MIX_OUT").empty()) GTEST_SKIP() << "run by the round's measuring tests";
    const fs::path out = Env("LB_MIX_OUT");
    const std::string stem = Env("LB_MIX_STEM", "mix");
    const uint32_t seed = static_cast<uint32_t>(std::stoul(Env("LB_MIX_SEED", "1")));
    Engine::Reset();
    Application::SetHeadless(false);
    Application::SetDrawing(false);
    ASSERT_TRUE(AudioDevice::OpenLoopback(mix::Rate, false)) << "OpenAL has no loopback device";
    OutputLimiter::SetEnabled(Env("LB_MIX_LIMITER") == "on");
    float lowestGain = 1.0f;
    int limitedFrames = 0;
    const fs::path data = fs::temp_directory_path() / ("lb_mix_" + std::to_string(::getpid()));
    fs::remove_all(data);
    Application::SetPersistentDataPath(data.string());
    Application::SetSystemLanguage(SystemLanguage::English);
    Screen::SetSize(450, 800);
    ProgramOptions options;
    options.bot = true;
    options.seed = seed;
    ProgramOptions::SetCurrent(options);
    Random::InitState(seed);
    AutoPlayer bot(seed);
    Input::AddSource(&bot);
    Trace::SetCapture(true);
    RegisterScenes();
    SceneManager::LoadScene(TitleScene::Name);
    Initialize::RuntimeInitializeApplication();

    mix::FrameMixer mixer;
    std::map<int, size_t> frameStart;  // the sample where what a frame started begins
    int resultFrame = -1;
    size_t read = 0;  // trace lines looked at
    for (int f = 0; f < 60 * 240; ++f) {
        Engine::Frame(Dt);
        if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) {
            if (stem == "music") sound->Volume().SetSeVolume(0.0f);
            if (stem == "effects") sound->Volume().SetBgmVolume(0.0f);
        }
        AudioSource::FeedStreams();
        lowestGain = std::min(lowestGain, OutputLimiter::gain());
        limitedFrames += OutputLimiter::gain() < 1.0f;
        frameStart[Time::frameCount()] = mixer.rendered;
        mixer.AfterFrame();
        for (; read < Trace::captured().size(); ++read)
            if (Trace::captured()[read].find("\"to\":\"Result\"") != std::string::npos && resultFrame < 0)
                resultFrame = Time::frameCount();
        if (resultFrame >= 0 && Time::frameCount() >= resultFrame + 60) break;
    }
    EXPECT_GE(resultFrame, 0) << "the round never reached its result";
    if (OutputLimiter::enabled())
        std::printf("the output limiter's lowest gain %.3f; under 1 in %d of %d frames\n", lowestGain,
                    limitedFrames, Time::frameCount());

    std::ofstream events(out.string() + ".jsonl");
    for (nlohmann::json j : TraceLines()) {
        const std::string e = j["event"];
        if (e != "se" && e != "bgm" && e != "board" && e != "game_state" && e != "scene") continue;
        j.erase("cells");
        j["sample"] = frameStart[j["frame"].get<int>()];
        events << j.dump() << "\n";
    }
    mix::WriteFloatWav(out.string() + ".wav", mixer.sound);
    Trace::SetCapture(false);
    Engine::Reset();
    SceneManager::Reset(true);
    Input::RemoveSource(&bot);
    AudioDevice::Close();
    fs::remove_all(data);
}

// The child's part: each effect alone, at pitch 1, played by the game's sound manager 2.5 s apart.
TEST(RoundMix, ChildEffects) {
    if (Env("LB_MIX_OUT").empty()) GTEST_SKIP() << "run by the round's measuring tests";
    const fs::path out = Env("LB_MIX_OUT");
    Engine::Reset();
    Application::SetHeadless(false);
    ASSERT_TRUE(AudioDevice::OpenLoopback(mix::Rate, false)) << "OpenAL has no loopback device";
    OutputLimiter::SetEnabled(false);
    SimpleSoundManager* sound = GameObject::Create("Sound")->AddComponent<SimpleSoundManager>();
    ASSERT_EQ(sound->SeClipCount(), 6);
    mix::FrameMixer mixer;
    for (int id = 0; id < 6; ++id) {
        sound->PlaySe(id, 1.0f);
        for (int f = 0; f < AloneFrames; ++f) {
            Engine::Frame(Dt);
            sound->ManagedUpdate();
            mixer.AfterFrame();
        }
    }
    mix::WriteFloatWav(out.string() + ".wav", mixer.sound);
    Engine::Reset();
    AudioDevice::Close();
}

// The meter reads reference signals as a meter must: a 997 Hz tone at -20 dBFS on both channels is
// -20 LUFS (BS.1770's own check), and a tone whose samples all miss its crests still has its true peak.
TEST(LoudnessMeterTest, ReadsReferenceTones) {
    std::vector<float> tone(2 * 44100 * 3);
    for (size_t i = 0; i < tone.size() / 2; ++i)
        tone[2 * i] = tone[2 * i + 1] = static_cast<float>(0.1 * std::sin(2.0 * M_PI * 997.0 * i / 44100.0));
    LoudnessMeter m(tone, 44100);
    EXPECT_NEAR(m.Integrated(), -20.0, 0.1);
    EXPECT_NEAR(m.MaxMomentary(0, m.frames()), -20.0, 0.1);
    EXPECT_NEAR(LoudnessMeter::Db(LoudnessMeter::TruePeak(tone)), -20.0, 0.1);
    // A quarter of the rate at 45 degrees: every sample sits at 0.707 of the crest.
    std::vector<float> quarter(2 * 4410);
    for (size_t i = 0; i < quarter.size() / 2; ++i)
        quarter[2 * i] = quarter[2 * i + 1] = static_cast<float>(0.5 * std::sin(M_PI / 2.0 * i + M_PI / 4.0));
    EXPECT_NEAR(LoudnessMeter::TruePeak(quarter), 0.5, 0.02);
    // Silence as long as the tone in the middle of a recording is gated off: only the blocks that straddle
    // its edges count (half an LU), where the plain average would fall by 3 dB.
    std::vector<float> gapped = tone;
    gapped.insert(gapped.begin() + static_cast<long>(tone.size() / 2), tone.size(), 0.0f);
    EXPECT_NEAR(LoudnessMeter(gapped, 44100).Integrated(), -20.45, 0.1);
}

double Median(std::vector<double> v) {
    if (v.empty()) return LoudnessMeter::Silence;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const SeNames[] = {"Decide", "PanelMatch", "PanelBreak", "PanelSlide", "PanelImpact", "Finish"};

// One recording of a seeded round, three times over (the mix, the music alone, the effects alone), and the
// effects alone, made once for the tests of this file.
class RoundMixTest : public ::testing::Test {
protected:
    static constexpr uint32_t Seed = 26;  // a round with combos of six waves and more

    static void SetUpTestSuite() {
        dir = fs::path(::testing::TempDir()) / ("lb_roundmix_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (const char* stem : {"mix", "music", "effects"})
            recorded &= mix::RunChild("RoundMix.Child", {"LB_MIX_OUT=" + (dir / stem).string(),
                                                         "LB_MIX_SEED=" + std::to_string(Seed),
                                                         std::string("LB_MIX_STEM=") + stem});
        recorded &= mix::RunChild("RoundMix.ChildEffects", {"LB_MIX_OUT=" + (dir / "alone").string()});
        recorded = recorded && mix::ReadWav(dir / "mix.wav", all) && mix::ReadWav(dir / "music.wav", music) &&
                   mix::ReadWav(dir / "effects.wav", effects) && mix::ReadWav(dir / "alone.wav", alone);
        if (recorded) events = mix::ReadLines(dir / "mix.jsonl");
    }
    static void TearDownTestSuite() {
        if (Env("LB_MIX_KEEP").empty()) fs::remove_all(dir);
    }
    void SetUp() override {
        ASSERT_TRUE(recorded) << "the recording runs failed";
        ASSERT_EQ(all.size(), music.size());
        ASSERT_EQ(all.size(), effects.size());
    }
    // The sample where the first event of `name` with `key` = `value` happened; 0 when none did.
    template <typename V>
    static size_t SampleOf(const char* name, const char* key, const V& value) {
        for (const auto& j : events)
            if (j["event"] == name && j[key] == value) return j["sample"];
        return 0;
    }
    // The music's momentary loudness (median of 400 ms windows every 100 ms) over [from, to); with
    // `undisturbed`, only windows that no match or blast ducked (from its start to a second after).
    static double MusicLevel(size_t from, size_t to, bool undisturbed = false) {
        LoudnessMeter m(music, mix::Rate);
        std::vector<std::pair<size_t, size_t>> ducked;
        for (const auto& j : events)
            if (j["event"] == "se" && (j["id"] == static_cast<int>(SeId::PanelMatch) ||
                                       j["id"] == static_cast<int>(SeId::PanelImpact)))
                ducked.emplace_back(j["sample"], j["sample"].get<size_t>() + 2 * mix::Rate);
        std::vector<double> levels;
        for (size_t at = from; at + m.FramesOf(0.4) <= to; at += m.FramesOf(0.1)) {
            const size_t end = at + m.FramesOf(0.4);
            if (undisturbed && std::any_of(ducked.begin(), ducked.end(),
                                           [&](const auto& d) { return d.first < end && at < d.second; }))
                continue;
            levels.push_back(m.Span(at, m.FramesOf(0.4)));
        }
        return Median(levels);
    }
    struct Gain {
        double lowest = 10.0, highest = 0.0, largestStep = 0.0;
        size_t stepAt = 0;
    };
    // The gain the mixer gave the game's music over [from, to), sample by sample: the music's recording
    // divided by the track's own samples wherever they are clear of zero (it plays at unity and pitch 1
    // from the sample its request was served at, so the ratio is exact), and the largest change of that
    // gain per sample between such samples at most 4 apart.
    static Gain MusicGain(size_t from, size_t to) {
        Gain g;
        Application::SetHeadless(true);
        const auto tracks = AudioResources::LoadAll("Audio/BGM");
        const size_t start = SampleOf("bgm", "id", static_cast<int>(BgmId::Game));
        if (tracks.size() < 2 || !tracks[1] || start == 0 || from < start) return g;
        const std::vector<int16_t>& track = tracks[1]->samples();
        const size_t frames = tracks[1]->frames();
        double last = -1.0;
        size_t lastAt = 0;
        for (size_t n = from; n < to && n < music.size() / 2; ++n) {
            for (size_t c = 0; c < 2; ++c) {
                const double u = track[2 * ((n - start) % frames) + c] / 32768.0;
                if (std::fabs(u) < 0.01) continue;
                const double gain = music[2 * n + c] / u;
                g.lowest = std::min(g.lowest, gain);
                g.highest = std::max(g.highest, gain);
                const double step =
                    std::fabs(gain - last) / static_cast<double>(std::max<size_t>(n - lastAt, 1));
                if (last >= 0.0 && n - lastAt <= 4 && step > g.largestStep)
                    g.largestStep = step, g.stepAt = n;
                last = gain;
                lastAt = n;
            }
        }
        return g;
    }
    static double Ms(size_t frames) { return 1000.0 * static_cast<double>(frames) / mix::Rate; }

    static inline fs::path dir;
    static inline bool recorded = true;
    static inline std::vector<float> all, music, effects, alone;
    static inline std::vector<nlohmann::json> events;
};

TEST_F(RoundMixTest, ARoundSitsOnTheTargetWithHeadroomAndTheEffectsOverTheMusic) {
    const size_t playFrom = SampleOf("game_state", "to", "Play"),
                 playTo = SampleOf("game_state", "to", "Finish");
    ASSERT_LT(playFrom, playTo);
    LoudnessMeter whole(all, mix::Rate), effectsMeter(effects, mix::Rate);
    const double integrated = whole.Integrated();
    const double peak = LoudnessMeter::Db(LoudnessMeter::TruePeak(all));
    // The music as its own level: where nothing ducks it.
    const double musicLevel = MusicLevel(playFrom, playTo, true);

    // Each effect alone, as the game's gains send it: its loudest 400 ms, its true peak, and how soon it
    // reaches its peak.
    LoudnessMeter aloneMeter(alone, mix::Rate);
    std::printf("%-12s %10s %10s %10s %10s %10s\n", "effect", "momentary", "over music", "true peak",
                "-6 dB at", "peak at");
    std::map<int, double> over;
    for (int id = 0; id < 6; ++id) {
        // From a period before its frame (the mixer renders whole periods, so it may begin in the one that
        // straddles the frame's start); windows that start in the first second end before the next effect.
        const size_t from =
            static_cast<size_t>(id) * AloneFrames * mix::FrameSamples - (id ? mix::Period : 0);
        const size_t span = 60 * mix::FrameSamples;
        const double m = aloneMeter.MaxMomentary(from, span);
        size_t first = from;
        while (first < from + span && std::fabs(alone[2 * first]) < 1e-4f) ++first;
        size_t peakAt = first;
        float best = 0.0f;
        for (size_t i = first; i < from + span; ++i)
            if (std::fabs(alone[2 * i]) > best) best = std::fabs(alone[2 * i]), peakAt = i;
        size_t halfAt = first;
        while (halfAt < peakAt && std::fabs(alone[2 * halfAt]) < best / 2.0f) ++halfAt;
        over[id] = m - musicLevel;
        std::printf("%-12s %10.1f %10.1f %10.1f %8.1fms %8.1fms\n", SeNames[id], m, over[id],
                    LoudnessMeter::Db(LoudnessMeter::TruePeak(alone, from, span)), Ms(halfAt - first),
                    Ms(peakAt - first));
    }
    // The same in the round: every start's loudest 400 ms in the effects' own recording (effects that
    // overlap count together).
    std::map<int, std::vector<double>> inRound;
    for (const auto& j : events)
        if (j["event"] == "se")
            inRound[j["id"].get<int>()].push_back(
                effectsMeter.MaxMomentary(j["sample"], whole.FramesOf(0.1)));
    for (const auto& [id, levels] : inRound)
        std::printf("in the round: %-12s %3zu plays, median %6.1f LUFS momentary\n", SeNames[id],
                    levels.size(), Median(levels));
    std::printf(
        "round: %.1f LUFS integrated, true peak %.2f dBTP; music %.1f LUFS momentary (median where "
        "nothing ducks it; %.1f over the whole round)\n",
        integrated, peak, musicLevel, MusicLevel(playFrom, playTo));

    EXPECT_NEAR(integrated, -16.0, 1.0);
    EXPECT_LE(peak, -1.0) << "no headroom with every limiter off";
    for (SeId id : {SeId::PanelSlide, SeId::Decide, SeId::PanelMatch, SeId::PanelBreak}) {
        SCOPED_TRACE(SeNames[static_cast<int>(id)]);
        EXPECT_GE(over[static_cast<int>(id)], 4.0);
        EXPECT_LE(over[static_cast<int>(id)], 6.0);
    }
}

// Where the title's music gives way to the game's, nothing reaches the output that the music itself does
// not have: no step from one sample to the next larger than the music's own in the second before, no burst
// of treble.
TEST_F(RoundMixTest, TheTitleGivesWayToTheGameWithoutAStep) {
    const size_t at = SampleOf("bgm", "id", 1);
    ASSERT_GT(at, static_cast<size_t>(mix::Rate))
        << "the game's music started before a second of the title's";
    const size_t second = static_cast<size_t>(mix::Rate);
    // The voices change at the first sample of the frame's sound; the largest step near it, and the music's
    // own largest in the second before.
    const double boundary = LoudnessMeter::LargestStep(music, at, 1);
    size_t stepAt = 0;
    const double step = LoudnessMeter::LargestStep(music, at - second / 100, second / 50, &stepAt);
    const double ordinary = LoudnessMeter::LargestStep(music, at - second, second - second / 50);
    const double treble = LoudnessMeter::TrebleRise(music, mix::Rate, at);
    std::printf(
        "title -> game at %.3f s: step %.4f at the change, largest within 10 ms %.4f (at %+.1f ms), the "
        "second before %.4f; treble %+.1f dB over the second before\n",
        static_cast<double>(at) / mix::Rate, boundary, step, Ms(stepAt) - Ms(at), ordinary, treble);
    EXPECT_LE(boundary, ordinary / 4.0);
    EXPECT_LE(step, ordinary);
    EXPECT_LE(treble, 0.0);
}

// A combo of six waves and more: matches, breaks and slides over each other, with the music ducked under
// them by 3 to 4 dB; still within the headroom, and the music's gain moves without a step.
TEST_F(RoundMixTest, ASixWaveComboStaysInItsHeadroomAndDucksTheMusicSmoothly) {
    // From the slide that set it off to a second after the search that found nothing more.
    size_t from = 0, to = 0, slideAt = 0;
    int waves = 0, run = 0;
    for (const auto& j : events) {
        if (j["event"] != "board" || to) continue;
        const int combo = j["combo"];
        if (j["reason"] == "slide") {
            slideAt = j["sample"];
            run = combo;
        } else if (j["reason"] == "refill" && combo > run) {
            run = combo;
        } else if (j["reason"] == "refill" && run >= 6) {
            from = slideAt;
            to = j["sample"];
            waves = run;
        }
    }
    ASSERT_GT(to, 0u) << "the round had no combo of six waves";
    to += mix::Rate;
    LoudnessMeter whole(all, mix::Rate);
    const double peak = LoudnessMeter::Db(LoudnessMeter::TruePeak(all, from, to - from));
    const double loudest = whole.MaxMomentary(from, to - from);
    const size_t playFrom = SampleOf("game_state", "to", "Play"),
                 playTo = SampleOf("game_state", "to", "Finish");
    const double own = MusicLevel(playFrom, playTo, true),
                 under = MusicLevel(from + mix::Rate / 2, to - mix::Rate);
    const Gain gain = MusicGain(from, to);
    std::printf(
        "combo of %d waves, %.1f s: true peak %.2f dBTP, loudest %.1f LUFS momentary; the music %.1f LUFS "
        "under it (%+.1f dB from its own %.1f), its gain %.3f..%.3f (%.1f..%.1f dB), changing by at most "
        "%.4f from one sample to the next\n",
        waves, static_cast<double>(to - from) / mix::Rate, peak, loudest, under, under - own, own,
        gain.lowest, gain.highest, LoudnessMeter::Db(gain.lowest), LoudnessMeter::Db(gain.highest),
        gain.largestStep);
    EXPECT_LE(peak, -1.0);
    EXPECT_LE(under - own, -2.5) << "hardly ducked";
    EXPECT_NEAR(LoudnessMeter::Db(gain.lowest), -3.5, 0.5);
    EXPECT_LE(gain.highest, 1.0001);
    // A step of the gain would show as a jump of a tenth or more; the mixer's ramps move it by under 0.005.
    EXPECT_LT(gain.largestStep, 0.01) << "at " << static_cast<double>(gain.stepAt) / mix::Rate << " s";
}

// Over the whole round the game's music fades in once, then only ducks and comes back (and falls silent
// when a full-screen ad mutes everything), never in a step.
TEST_F(RoundMixTest, TheMusicsGainNeverSteps) {
    const size_t start = SampleOf("bgm", "id", static_cast<int>(BgmId::Game));
    const size_t finish = SampleOf("game_state", "to", "Finish");
    ASSERT_GT(start, 0u);
    ASSERT_GT(finish, start);
    // Past the title's fading tail, to the end of the recording.
    const Gain round = MusicGain(start + mix::Rate / 5, finish);
    const Gain gain = MusicGain(start + mix::Rate / 5, all.size() / 2);
    std::printf(
        "the game's music: gain %.3f..%.3f through the round; from the start to the end of the recording "
        "the largest change from one sample to the next %.4f at %.3f s\n",
        round.lowest, round.highest, gain.largestStep, static_cast<double>(gain.stepAt) / mix::Rate);
    EXPECT_GE(LoudnessMeter::Db(round.lowest), -4.0);
    EXPECT_LE(gain.highest, 1.0001);
    EXPECT_LT(gain.largestStep, 0.01) << "at " << static_cast<double>(gain.stepAt) / mix::Rate << " s";
}

}  // namespace
