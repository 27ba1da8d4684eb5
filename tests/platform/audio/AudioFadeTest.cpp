// A source with a fade time never starts, stops or changes its sound on a step, as OpenAL Soft's loopback
// device mixes it; without one it does (what the fade is there for). The clips hold a constant level, so
// the output is the gain the mixer applied, sample by sample.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "support/MixRecording.h"
#include "support/WavFile.h"

namespace fs = std::filesystem;

namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr float Level = 0.5f;

// Four seconds at a constant `level` on both channels: long enough to be streamed when opened from a file.
std::vector<int16_t> Constant(float level) {
    return std::vector<int16_t>(2 * 4 * 44100, static_cast<int16_t>(std::lround(level * 32768.0f)));
}

struct FadeCase {
    const char* name;
    bool streamed;
    float fadeTime;
    bool steps;  // start and stop come out as steps
};
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class AudioFadeTest : public ::testing::TestWithParam<FadeCase> {
protected:
    void SetUp() override {
        Engine::Reset();
        AudioDevice::Close();
        wasHeadless = Application::headless();
        Application::SetHeadless(false);
        ASSERT_TRUE(AudioDevice::OpenLoopback(mix::Rate, false));
        source = GameObject::Create("Voice")->AddComponent<AudioSource>();
        ASSERT_TRUE(source->hasVoice());
    }
    void TearDown() override {
        Engine::Reset();
        AudioDevice::Close();
        Application::SetHeadless(wasHeadless);
        for (const auto& f : files) fs::remove(f);
    }
    std::shared_ptr<AudioClip> Clip(float level) {
        const std::vector<int16_t> pcm = Constant(level);
        if (!GetParam().streamed) return AudioClip::FromPCM("Level", pcm, 2, mix::Rate);
        files.push_back(fs::temp_directory_path() / ("lb_fade_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(files.size()) + ".wav"));
        WriteWav(files.back(), 2, mix::Rate, 16, std::vector<int>(pcm.begin(), pcm.end()));
        auto clip = AudioClip::OpenWAV(files.back().string());
        EXPECT_TRUE(clip && clip->streamed());
        return clip;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Engine::Frame(Dt);
            AudioSource::FeedStreams();
            mixer.AfterFrame();
        }
    }
    size_t Now() const { return mixer.sound.size() / 2; }
    // The largest change from one sample to the next, and the milliseconds the output took to cross from
    // 10 % to 90 % of the way between `from` and `to`, over [first, end).
    struct Move {
        double step = 0.0, ms = 0.0;
    };
    Move Between(size_t first, size_t end, float from, float to) const {
        Move m;
        m.step = LargestStep(first, end);
        const auto& s = mixer.sound;
        auto share = [&](size_t i) { return (s[2 * i] - from) / (to - from); };
        size_t a = first, b = first;
        while (a < end && share(a) < 0.1f) ++a;
        b = a;
        while (b < end && share(b) < 0.9f) ++b;
        m.ms = 1000.0 * static_cast<double>(b - a) / mix::Rate;
        return m;
    }
    double LargestStep(size_t first, size_t end) const {
        double step = 0.0;
        for (size_t i = std::max<size_t>(first, 1); i < end; ++i)
            for (size_t c = 0; c < 2; ++c)
                step =
                    std::max(step, std::fabs(double(mixer.sound[2 * i + c]) - mixer.sound[2 * (i - 1) + c]));
        return step;
    }

    bool wasHeadless = false;
    AudioSource* source = nullptr;
    mix::FrameMixer mixer;
    std::vector<fs::path> files;
};

TEST_P(AudioFadeTest, StartsStopsAndChangesWithoutAStep) {
    const FadeCase& c = GetParam();
    source->SetFadeTime(c.fadeTime);
    source->SetLoop(true);
    source->SetClip(Clip(Level));
    Frames(6);
    size_t at = Now();
    source->Play();
    Frames(12);
    const Move start = Between(at, Now(), 0.0f, Level);
    EXPECT_NEAR(mixer.sound[2 * (Now() - 1)], Level, 1e-3f) << "the play did not reach its level";

    // Another clip while it plays: the sound crosses over from the one to the other.
    at = Now();
    source->SetClip(Clip(-Level));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(12);
    const Move change = Between(at, Now(), Level, -Level);
    EXPECT_NEAR(mixer.sound[2 * (Now() - 1)], -Level, 1e-3f);

    at = Now();
    source->Stop();
    EXPECT_FALSE(source->isPlaying()) << "a stopped source answers at once";
    Frames(12);
    const Move stop = Between(at, Now(), -Level, 0.0f);
    EXPECT_NEAR(mixer.sound[2 * (Now() - 1)], 0.0f, 1e-6f) << "the faded sound went on";
    EXPECT_FALSE(source->fadingOut());

    std::printf("%s: start %.4f a sample over %.1f ms, change %.4f over %.1f ms, stop %.4f over %.1f ms\n",
                c.name, start.step, start.ms, change.step, change.ms, stop.step, stop.ms);
    for (const Move* m : {&start, &change, &stop}) {
        if (c.steps) {
            EXPECT_GT(m->step, 0.4);
            continue;
        }
        // A mixer period's ramp moves the gain by at most 1/256 of the way a sample.
        EXPECT_LT(m->step, 0.005);
        EXPECT_GE(m->ms, 8.0);
        // A crossover is the fade out and the fade in together; a held clip's fade in begins a frame late
        // (OpenAL mixes a new voice first at whatever gain it has then, so it is held at 0 for a frame).
        EXPECT_LE(m->ms, m == &change ? 40.0 : 30.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, AudioFadeTest,
                         ::testing::Values(FadeCase{"held_whole", false, 0.03f, false},
                                           FadeCase{"streamed", true, 0.03f, false},
                                           FadeCase{"without_a_fade", false, 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
