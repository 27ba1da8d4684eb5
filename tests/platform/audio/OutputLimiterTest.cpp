// The output limiter, heard through OpenAL Soft's loopback device: two sounds that would sum over full
// scale come out under the ceiling from their first sample, and once one ends the gain comes back; off,
// the sum goes through as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OutputLimiter.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "support/MixRecording.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;

class OutputLimiterTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Engine::Reset();
        AudioDevice::Close();
        wasHeadless = Application::headless();
        Application::SetHeadless(false);
        ASSERT_TRUE(AudioDevice::OpenLoopback(mix::Rate, false));
        OutputLimiter::SetEnabled(GetParam());
    }
    void TearDown() override {
        Engine::Reset();
        AudioDevice::Close();
        OutputLimiter::SetEnabled(true);
        Application::SetHeadless(wasHeadless);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Engine::Frame(Dt);
            AudioSource::FeedStreams();
            mixer.AfterFrame();
        }
    }
    float Peak(size_t from, size_t to) const {
        float p = 0.0f;
        for (size_t i = 2 * from; i < 2 * to && i < mixer.sound.size(); ++i)
            p = std::max(p, std::fabs(mixer.sound[i]));
        return p;
    }
    size_t Now() const { return mixer.sound.size() / 2; }
    bool wasHeadless = false;
    mix::FrameMixer mixer;
};

TEST_P(OutputLimiterTest, TwoLoudSoundsStayUnderTheCeilingAndTheGainComesBack) {
    const bool on = GetParam();
    // One second at 0.6 of full scale, both sides.
    auto clip = AudioClip::FromPCM("Loud", std::vector<int16_t>(2 * mix::Rate, 19661), 2, mix::Rate);
    AudioSource* a = GameObject::Create("A")->AddComponent<AudioSource>();
    AudioSource* b = GameObject::Create("B")->AddComponent<AudioSource>();
    a->SetClip(clip);
    b->SetClip(clip);
    Frames(3);
    const size_t start = Now();
    a->Play();
    b->Play();
    Frames(30);
    const float together = Peak(start, Now());
    b->Stop();
    Frames(2);
    const size_t alone = Now();
    Frames(25);  // past one release
    const float afterRelease = Peak(Now() - 200, Now());
    std::printf("limiter %s: together %.3f, then alone %.3f rising to %.3f (gain %.3f)\n", on ? "on" : "off",
                together, Peak(alone, alone + 200), afterRelease, OutputLimiter::gain());
    if (!on) {
        EXPECT_NEAR(together, 1.2f, 0.01f);
        return;
    }
    EXPECT_LE(together, OutputLimiter::Ceiling);
    EXPECT_GT(together, 0.7f) << "held far lower than it had to be";
    EXPECT_GT(afterRelease, Peak(alone, alone + 200)) << "the gain did not come back up";
    Frames(60);
    EXPECT_NEAR(Peak(Now() - 200, Now()), 0.0f, 1e-6f);  // the clip ran out
    EXPECT_EQ(OutputLimiter::gain(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, OutputLimiterTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

}  // namespace
