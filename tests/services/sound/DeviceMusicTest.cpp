// The music on a real output, in real time: OpenAL Soft's wave writer (a sound card that writes a file)
// with the game's own alsoft.conf. The device mixes in the short periods the game asks for, and the
// music starts, changes track and stops without a step, however the frames fall against the mixer's
// periods.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Assets.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "services/BgmId.h"
#include "services/SimpleSoundManager.h"
#include "support/LoudnessMeter.h"
#include "support/MixRecording.h"

namespace fs = std::filesystem;

namespace {

// The child's part: silence, the game's track, the title's, then stopped, each a second of frames at 60
// a second in real time. It writes the device's period to LB_MIX_OUT.period.
TEST(DeviceMusic, Child) {
    const char* out = std::getenv("LB_MIX_OUT");
    if (!out) GTEST_SKIP() << "run by DeviceMusic.StartsChangesAndStopsWithoutAStep";
    Engine::Reset();
    Application::SetHeadless(false);
    SimpleSoundManager* sound = GameObject::Create("Sound")->AddComponent<SimpleSoundManager>();
    ASSERT_TRUE(AudioDevice::isOpen()) << "the wave output did not open";
    std::ofstream(std::string(out) + ".period") << AudioDevice::periodFrames() << "\n";
    auto frames = [&](int n) {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            Engine::Frame(1.0f / 60.0f);
            sound->ManagedUpdate();
            AudioSource::FeedStreams();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    };
    frames(20);
    sound->PlayBgm(BgmId::Game);
    frames(60);
    sound->PlayBgm(BgmId::Title);
    frames(60);
    sound->StopBgm();
    frames(30);
    Engine::Reset();
    AudioDevice::Close();  // finishes the file
}

// The child's part: opens the device as the game does and writes its period to LB_MIX_OUT.
TEST(DeviceMusic, ChildOpens) {
    const char* out = std::getenv("LB_MIX_OUT");
    if (!out)
        GTEST_SKIP() << "run by DeviceMusic.TheGameAsksForShortPeriodsUnlessTheConfigurationIsThePlayers";
    Engine::Reset();
    Application::SetHeadless(false);
    ASSERT_TRUE(AudioDevice::Ensure());
    std::ofstream(out) << AudioDevice::periodFrames() << "\n";
    AudioDevice::Close();
}

// With no configuration named, the device mixes in the game's short periods; a player's own file (here
// one that asks for nothing) is left to OpenAL's defaults.
TEST(DeviceMusic, TheGameAsksForShortPeriodsUnlessTheConfigurationIsThePlayers) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("lb_deviceperiod_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "own.conf") << "[general]\n";
    auto period = [&](std::vector<std::string> env) {
        env.push_back("LB_MIX_OUT=" + (dir / "period").string());
        env.push_back("ALSOFT_DRIVERS=null");
        int frames = -1;
        if (mix::RunChild("DeviceMusic.ChildOpens", env)) std::ifstream(dir / "period") >> frames;
        return frames;
    };
    EXPECT_EQ(period({}), 256);
    EXPECT_EQ(period({"ALSOFT_CONF=" + (dir / "own.conf").string()}), 1025);  // 44100 / (44100 / 1024)
    fs::remove_all(dir);
}

// The frames [first, first + count) of the loudness envelope: RMS of 1 ms windows.
std::vector<double> Envelope(const std::vector<float>& s, size_t first, size_t count) {
    std::vector<double> out;
    const size_t w = mix::Rate / 1000;
    for (size_t at = first; at + w <= first + count && 2 * (at + w) <= s.size(); at += w) {
        double e = 0.0;
        for (size_t i = at; i < at + w; ++i)
            e += 0.5 * (double(s[2 * i]) * s[2 * i] + double(s[2 * i + 1]) * s[2 * i + 1]);
        out.push_back(std::sqrt(e / static_cast<double>(w)));
    }
    return out;
}

TEST(DeviceMusic, StartsChangesAndStopsWithoutAStep) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("lb_devicemusic_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "out.wav", conf = dir / "alsoft.conf";
    // The game's own settings, then the wave writer's (OpenAL reads one file named by ALSOFT_CONF).
    const std::string game = Assets::Find("alsoft.conf");
    ASSERT_FALSE(game.empty()) << "the game's alsoft.conf is missing";
    {
        std::ifstream in(game);
        std::stringstream text;
        text << in.rdbuf();
        std::ofstream(conf) << text.str()
                            << "\n[general]\ndrivers=wave\nchannels=stereo\nsample-type=float32\n"
                            << "frequency=44100\n[wave]\nfile=" << wav.string() << "\n";
    }
    ASSERT_TRUE(mix::RunChild("DeviceMusic.Child", {"LB_MIX_OUT=" + (dir / "run").string(),
                                                    "ALSOFT_CONF=" + conf.string(), "ALSOFT_DRIVERS=wave"}))
        << "the playing run failed";
    int period = 0;
    std::ifstream(dir / "run.period") >> period;
    std::vector<float> s;
    ASSERT_TRUE(mix::ReadWav(wav, s));
    fs::remove_all(dir);

    // Where the sound starts and ends: the first and last 1 ms over -60 dB.
    const std::vector<double> env = Envelope(s, 0, s.size() / 2);
    size_t on = 0, off = env.size();
    while (on < env.size() && env[on] < 1e-3) ++on;
    while (off > on && env[off - 1] < 1e-3) --off;
    ASSERT_LT(on + 1500, off) << "hardly any music was written";
    // Rise and fall: milliseconds from -40 dB of the level to within 3 dB of it (or back).
    const double level = *std::max_element(env.begin() + static_cast<long>(on) + 60,
                                           env.begin() + static_cast<long>(on) + 300);
    size_t risen = on;
    while (risen < env.size() && env[risen] < level * 0.7) ++risen;
    const double before = env[off - 40];  // 40 ms before the end
    size_t falling = off;
    while (falling > on && env[falling - 1] < before * 0.7) --falling;
    const size_t ms = mix::Rate / 1000;
    const double startStep = LoudnessMeter::LargestStep(s, on * ms, 3 * ms);
    const double stopStep = LoudnessMeter::LargestStep(s, (off - 3) * ms, 4 * ms);
    const double ordinary = LoudnessMeter::LargestStep(s, (on + 100) * ms, 800 * ms);
    std::printf(
        "device period %d frames; the music rises over %zu ms (largest step %.4f), falls over %zu ms "
        "(%.4f); the music's own largest step %.4f\n",
        period, risen - on, startStep, off - falling, stopStep, ordinary);
    EXPECT_EQ(period, 256);
    EXPECT_GE(risen - on, 8u);
    EXPECT_LE(risen - on, 40u);
    EXPECT_GE(off - falling, 8u);
    EXPECT_LE(off - falling, 60u);
    EXPECT_LT(startStep, ordinary / 4.0);
    EXPECT_LT(stopStep, ordinary / 4.0);
}

}  // namespace
