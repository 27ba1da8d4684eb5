// Measures the clips the build generated: listing order and names, lengths, levels, the music seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/objects/Engine.h"

namespace {

// Both bounds are inclusive.
struct Expect {
    const char* name;
    float minSeconds, maxSeconds;
};

class GeneratedClipsTest : public ::testing::Test {
protected:
    // The variable is cleared so that the result does not depend on what the calling shell had
    // set.
    void SetUp() override {
        Engine::Reset();
        Application::SetHeadless(true);
        ::unsetenv("LOOPBURST_ASSETS");
    }
    void TearDown() override { Engine::Reset(); }

    static void CheckFolder(const char* folder, const std::vector<Expect>& expected, int channels) {
        const auto clips = AudioResources::LoadAll(folder);
        // Guards the indexing of expected below. A fatal failure returns from this helper alone;
        // the calling test goes on with its own checks.
        ASSERT_EQ(clips.size(), expected.size()) << folder;
        for (size_t i = 0; i < clips.size(); ++i) {
            const AudioClip& c = *clips[i];
            const Expect& e = expected[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(c.name(), e.name);  // listing order is the id order
            EXPECT_EQ(c.frequency(), 44100);
            EXPECT_EQ(c.channels(), channels);
            EXPECT_GE(c.length(), e.minSeconds);
            EXPECT_LE(c.length(), e.maxSeconds);
            int peak = 0;
            // Worked out in int, so a sample of -32768 counts as 32768 instead of overflowing 16
            // bits.
            for (int16_t s : c.samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
            EXPECT_LT(peak, 32000) << "clipped or too hot";
            EXPECT_GT(peak, 8000) << "hardly audible";
        }
    }
};

TEST_F(GeneratedClipsTest, EffectsListInIdOrderAndAreShortAndClean) {
    CheckFolder("Audio/SE",
                {{"Decide", 0.05f, 0.3f},
                 {"PanelMatch", 0.2f, 1.0f},
                 {"PanelBreak", 0.1f, 0.6f},
                 {"PanelSlide", 0.1f, 0.4f},
                 {"PanelImpact", 0.3f, 1.2f},
                 {"Finish", 0.6f, 2.5f}},
                2);
    // Effects begin and end in silence: no click at either end.
    for (const auto& c : AudioResources::LoadAll("Audio/SE")) {
        EXPECT_LT(std::abs(c->samples().front()), 200) << c->name();
        EXPECT_EQ(c->samples().back(), 0) << c->name();
    }
}

// The slide answers every move: it is at its loudest within 5 ms of its first sound.
TEST_F(GeneratedClipsTest, TheSlideIsAtItsLoudestAtOnce) {
    const auto clips = AudioResources::LoadAll("Audio/SE");
    ASSERT_GT(clips.size(), 3u);
    const auto& s = clips[3]->samples();
    size_t first = 0, peakAt = 0;
    while (first < s.size() && std::abs(s[first]) < 30) ++first;
    for (size_t i = first; i < s.size(); ++i)
        if (std::abs(s[i]) > std::abs(s[peakAt])) peakAt = i;
    const double ms = 1000.0 * static_cast<double>(peakAt / 2 - first / 2) / clips[3]->frequency();
    EXPECT_LT(ms, 5.0) << "the peak comes " << ms << " ms after the sound starts";
}

TEST_F(GeneratedClipsTest, MusicLoopsWithoutAJumpAtTheSeam) {
    CheckFolder("Audio/BGM", {{"Title", 20.0f, 60.0f}, {"Game", 20.0f, 60.0f}}, 2);
    for (const auto& c : AudioResources::LoadAll("Audio/BGM")) {
        // Stereo samples are interleaved, so frame i of channel ch sits at i * 2 + ch, and each
        // channel is judged by itself.
        const auto& s = c->samples();
        const size_t frames = c->frames();
        for (size_t ch = 0; ch < 2; ++ch) {
            // The step from the last sample back to the first must look like any ordinary step.
            std::vector<int> steps;
            for (size_t i = 1; i < frames; ++i)
                steps.push_back(std::abs(s[i * 2 + ch] - s[(i - 1) * 2 + ch]));
            std::sort(steps.begin(), steps.end());
            // About one step in a hundred is this large or larger. A 20 s clip has 881999 steps,
            // so index 873179 is taken. Using this instead of the maximum keeps a few sharp
            // attacks from excusing a bad seam.
            const int p99 = steps[steps.size() * 99 / 100];
            const int seam = std::abs(s[ch] - s[(frames - 1) * 2 + ch]);
            EXPECT_LE(seam, p99) << c->name() << " channel " << ch;
        }
    }
}

}  // namespace
