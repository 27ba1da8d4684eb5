/*
 * Builds constant-level clips in memory and checks what an AudioSource does with them, with a
 * device voice or without one. The gain cases set volume and mute, play, then compare the source's
 * own gain and, where a voice exists, the gain OpenAL reports. The silent cases force headless
 * mode and move playback on by stepping Engine::Frame a counted number of times, so the outcome
 * hangs on frame counts and not on the wall clock. A clip has to be set before Play for anything
 * to play. Engine state is shared by the whole process, so each test starts and ends with a reset.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;

// The sample count is seconds times rate, cut to a whole number, so 0.5 s at the default rate
// gives 500 mono samples. The low default rate keeps the buffers small.
std::shared_ptr<AudioClip> Clip(float seconds, int rate = 1000) {
    return AudioClip::FromPCM("Tone", std::vector<int16_t>(static_cast<size_t>(seconds * rate), 1000), 1,
                              rate);
}

struct GainCase {
    float volume;
    bool mute;
    float gain;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failing case would show up as raw bytes.
void PrintTo(const GainCase& c, std::ostream* os) {
    *os << "volume " << c.volume << (c.mute ? " muted" : "");
}

class AudioSourceGainTest : public ::testing::TestWithParam<GainCase> {
protected:
    void SetUp() override { Engine::Reset(); }  // a device if one opens (the null output under ctest)
    void TearDown() override { Engine::Reset(); }
};

TEST_P(AudioSourceGainTest, DeviceGetsTheVolumeClampedIntoRange) {
    const GainCase& c = GetParam();
    AudioSource* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    s->SetClip(Clip(0.5f));
    s->SetVolume(c.volume);
    s->SetMute(c.mute);
    s->Play();
    // NaN never equals itself, so EXPECT_EQ would fail even when the volume was stored correctly.
    if (std::isnan(c.volume))
        EXPECT_TRUE(std::isnan(s->volume()));
    else
        EXPECT_EQ(s->volume(), c.volume);  // kept as given
    // Volume keeps the raw value while gain is the clamped one: 1.7 gives 1, -0.5 gives 0, NaN
    // gives 0, and mute gives 0 whatever the volume.
    EXPECT_EQ(s->gain(), c.gain);
    if (s->hasVoice()) {
        // Starts at a value no case expects, so a query that writes nothing cannot pass for a gain
        // of 0.
        ALfloat al = -1.0f;
        alGetSourcef(s->alSource(), AL_GAIN, &al);
        EXPECT_EQ(al, c.gain);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, AudioSourceGainTest,
                         ::testing::Values(GainCase{-0.5f, false, 0.0f}, GainCase{0.0f, false, 0.0f},
                                           GainCase{0.3f, false, 0.3f}, GainCase{1.0f, false, 1.0f},
                                           GainCase{1.7f, false, 1.0f},
                                           GainCase{std::numeric_limits<float>::infinity(), false, 1.0f},
                                           GainCase{std::numeric_limits<float>::quiet_NaN(), false, 0.0f},
                                           GainCase{0.3f, true, 0.0f}));

// Silent playback, as every headless run and test has it.
class SilentSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Application::SetHeadless(true);
        source = GameObject::Create("Voice")->AddComponent<AudioSource>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no silent test runs
        // against a real voice.
        ASSERT_FALSE(source->hasVoice());
        // 0.51 s lies between frame 30 (0.5 s) and frame 31 (0.517 s). An end exactly on a frame
        // would let float rounding decide which frame stops the source.
        source->SetClip(Clip(0.51f));
    }
    void TearDown() override { Engine::Reset(); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) Engine::Frame(Dt);
    }
    AudioSource* source = nullptr;
};

struct TimingCase {
    const char* name;
    float pitch;
    bool loop;
    float timeScale;
    // At pitch 0.5, 61 frames play 61 / 120 = 0.508 s of the clip and the 62nd reaches 0.517 s,
    // past the end at 0.51 s.
    int lastPlayingFrame;  // playing after this many frames, stopped one frame later (unless looping)
};
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

// The fixture is a plain Test shared with the TEST_F cases, so the parameter comes in through
// WithParamInterface.
class SilentTimingTest : public SilentSourceTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SilentTimingTest, PlaysForLengthOverPitchOnUnscaledTime) {
    const TimingCase& c = GetParam();
    // A scale of 0 must leave the timing as it is at 1, which is why the paused case also expects
    // 30 frames.
    Time::SetTimeScale(c.timeScale);
    source->SetPitch(c.pitch);
    source->SetLoop(c.loop);
    source->Play();
    Step(c.lastPlayingFrame);
    EXPECT_TRUE(source->isPlaying());
    Step(1);
    EXPECT_EQ(source->isPlaying(), c.loop);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, each name once.
INSTANTIATE_TEST_SUITE_P(Cases, SilentTimingTest,
                         ::testing::Values(TimingCase{"pitch1", 1.0f, false, 1.0f, 30},
                                           TimingCase{"pitch2_half_as_long", 2.0f, false, 1.0f, 15},
                                           TimingCase{"pitch_half_twice_as_long", 0.5f, false, 1.0f, 61},
                                           TimingCase{"paused_game_still_plays_out", 1.0f, false, 0.0f, 30},
                                           TimingCase{"non_positive_pitch_ignored", -1.0f, false, 1.0f, 30},
                                           TimingCase{"loop_keeps_playing", 1.0f, true, 1.0f, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SilentSourceTest, PitchChangeMidwayKeepsThePlace) {
    source->Play();
    Step(15);  // 0.25 s played
    // The new pitch applies from here on. Were the position worked out as total time times current
    // pitch, it would jump to 0.5 s at once and the clip would be over within the next 7 frames.
    source->SetPitch(2.0f);
    Step(7);  // + 0.233
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f + 14.0f / 60.0f, 1e-4f);
    Step(1);  // + 0.267 > 0.51
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentSourceTest, StopClipChangeAndEmptyClips) {
    source->SetLoop(true);
    source->Play();
    Step(40);
    // 40 frames are 0.667 s, so one pass of 0.51 s leaves about 0.157 s.
    EXPECT_NEAR(source->time(), 40.0f / 60.0f - source->clip()->length(), 1e-4f);  // wrapped round
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);

    source->Play();
    source->SetClip(Clip(2.0f));  // a new clip stops the old one
    EXPECT_FALSE(source->isPlaying());

    // Looping is still on, so neither the null nor the empty clip can seem stopped merely because
    // it ran out.
    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(AudioClip::FromPCM("Empty", {}, 1, 44100));
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

// A play that ran out is over: looping switched on afterwards does not bring it back, as with a device.
TEST_F(SilentSourceTest, LoopSetAfterThePlayEndedDoesNotRestartIt) {
    source->Play();
    Step(31);
    ASSERT_FALSE(source->isPlaying());
    source->SetLoop(true);
    EXPECT_FALSE(source->isPlaying());
    Step(1);
    EXPECT_FALSE(source->isPlaying());
    source->Play();  // a new play does loop
    // 120 frames are 2 s, nearly four passes of the clip.
    Step(120);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(SilentSourceTest, DeactivatingTheObjectStopsIt) {
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioDeviceTest, SwitchedOffMeansSilentVoices) {
    Engine::Reset();
    // The switch is static and would outlast this test, so it is put back at the end. The checks
    // in between are EXPECTs, which carry on after a failure, so that line is still reached.
    AudioDevice::SetDisabled(true);
    EXPECT_FALSE(AudioDevice::Ensure());
    AudioSource* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    EXPECT_FALSE(s->hasVoice());
    s->SetClip(Clip(0.51f));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    AudioDevice::SetDisabled(false);
    Engine::Reset();
}

}  // namespace
