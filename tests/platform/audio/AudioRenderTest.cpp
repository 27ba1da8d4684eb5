// Plays clips through OpenAL Soft's wave-file output and measures what came out. OpenAL reads its
// configuration once per process, so the playing happens in a child run of this test binary.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "support/WavFile.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr float ToneSeconds = 0.4f;
constexpr double ToneHz = 441.0;

// ToneSeconds of a ToneHz sine at about half scale, mono 44.1 kHz.
std::vector<int16_t> Tone() {
    std::vector<int16_t> tone(static_cast<size_t>(ToneSeconds * 44100));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * M_PI * ToneHz * i / 44100.0)));
    return tone;
}

bool WaitUntilStopped(const AudioSource* s) {
    for (int i = 0; i < 1000 && s->isPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !s->isPlaying();
}

// The child's part: four plays into the wave file, apart by stretches of silence.
TEST(AudioRender, Child) {
    if (!std::getenv("LB_WAVE_CHILD"))
        GTEST_SKIP() << "run by AudioRender.PlayedClipsAreAudibleAndPitchScalesTime";
    Engine::Reset();
    const std::vector<int16_t> tone = Tone();
    // From a file, as the game's clips are: opened, read at the first play, let go once the device has them.
    const fs::path wav = fs::temp_directory_path() / ("lb_tone_" + std::to_string(::getpid()) + ".wav");
    WriteWav(wav, 1, 44100, 16, std::vector<int>(tone.begin(), tone.end()));
    auto clip = AudioClip::OpenWAV(wav.string());
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->loaded());
    AudioSource* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    ASSERT_TRUE(s->hasVoice()) << "the wave output did not open";
    s->SetClip(clip);
    struct Play {
        float pitch, volume;
        bool mute;
    };
    for (Play p : {Play{1.0f, 1.0f, false}, Play{2.0f, 1.0f, false}, Play{1.0f, 0.5f, false},
                   Play{1.0f, 1.0f, true}}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        s->SetPitch(p.pitch);
        s->SetVolume(p.volume);
        s->SetMute(p.mute);
        s->Play();
        EXPECT_FALSE(clip->loaded()) << "the device holds the samples; the clip need not";
        ASSERT_TRUE(WaitUntilStopped(s));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(clip->samples(), tone);  // read again when asked for
    fs::remove(wav);
    Engine::Reset();  // the voice goes with its object
    clip.reset();
    AudioDevice::Close();  // finishes the file
}

// A child that plays and leaves without closing the device, as a run that simply ends does.
TEST(AudioRender, ChildLeavesDeviceOpen) {
    if (!std::getenv("LB_WAVE_CHILD")) GTEST_SKIP() << "run by AudioRender.DeviceLeftOpenIsClosedAtExit";
    Engine::Reset();
    AudioSource* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    ASSERT_TRUE(s->hasVoice()) << "the wave output did not open";
    s->SetClip(AudioClip::FromPCM("Tone", std::vector<int16_t>(4410, 8000), 1, 44100));
    s->Play();
    ASSERT_TRUE(WaitUntilStopped(s));
}

// A child that pauses the device in the middle of a play, as the window does while minimised.
TEST(AudioRender, ChildPausesTheDevice) {
    if (!std::getenv("LB_WAVE_CHILD"))
        GTEST_SKIP() << "run by AudioRender.APausedDeviceHoldsEverySourceWhereItWas";
    Engine::Reset();
    const std::vector<int16_t> tone = Tone();
    AudioSource* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    ASSERT_TRUE(s->hasVoice()) << "the wave output did not open";
    s->SetClip(AudioClip::FromPCM("Tone", tone, 1, 44100));
    s->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(AudioDevice::SetPaused(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(s->isPlaying()) << "the tone ran on while the device was paused";
    ASSERT_TRUE(AudioDevice::SetPaused(false));
    ASSERT_TRUE(WaitUntilStopped(s));
    Engine::Reset();
    AudioDevice::Close();
}

// A long clip made of eight steps of loudness, so a piece played twice, skipped or out of turn moves every
// later step.
constexpr int StepFrames = 11025;  // 0.25 s
constexpr int Steps = 8;
float StepLevel(int k) { return static_cast<float>(4000 + 3000 * (k % Steps)); }
std::vector<int16_t> Steps8() {
    std::vector<int16_t> out(static_cast<size_t>(StepFrames) * Steps);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(StepLevel(static_cast<int>(i) / StepFrames) *
                                                  std::sin(2.0 * M_PI * ToneHz * i / 44100.0)));
    return out;
}
constexpr double LoopedSeconds = 2.5;

// The child's part: the long clip looping from its file (streamed), then the same samples held whole.
TEST(AudioRender, ChildStreams) {
    if (!std::getenv("LB_WAVE_CHILD")) GTEST_SKIP() << "run by AudioRender.AStreamedClipSoundsAsTheWholeOne";
    Engine::Reset();
    const std::vector<int16_t> steps = Steps8();
    const fs::path wav = fs::temp_directory_path() / ("lb_steps_" + std::to_string(::getpid()) + ".wav");
    WriteWav(wav, 1, 44100, 16, std::vector<int>(steps.begin(), steps.end()));
    auto streamed = AudioClip::OpenWAV(wav.string());
    ASSERT_TRUE(streamed && streamed->streamed());
    auto whole = AudioClip::FromPCM("Whole", steps, 1, 44100);
    ASSERT_FALSE(whole->streamed());
    AudioSource* s = GameObject::Create("Voice")->AddComponent<AudioSource>();
    ASSERT_TRUE(s->hasVoice()) << "the wave output did not open";
    s->SetLoop(true);
    for (const auto& clip : {streamed, whole}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s->SetClip(clip);
        s->Play();
        const auto start = std::chrono::steady_clock::now();
        bool stalled = false;
        for (;;) {
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (t >= LoopedSeconds) break;
            AudioSource::FeedStreams();
            // One long frame, shorter than what is queued: the sound must not break.
            const bool stall = !stalled && t > 1.0;
            stalled = stalled || stall;
            std::this_thread::sleep_for(std::chrono::milliseconds(stall ? 400 : 10));
        }
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), LoopedSeconds - Steps * 0.25, 0.15) << "the place after one loop";
        s->Stop();
        EXPECT_FALSE(s->isPlaying());
    }
    EXPECT_FALSE(streamed->loaded()) << "a streamed clip is never read whole";
    // Not looping, the stream ends with the clip.
    s->SetClip(streamed);
    s->SetLoop(false);
    s->SetVolume(0.0f);
    s->Play();
    for (int i = 0; i < 400 && s->isPlaying(); ++i) {
        AudioSource::FeedStreams();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(s->isPlaying()) << "a stream that does not loop ends";
    fs::remove(wav);
    Engine::Reset();
    AudioDevice::Close();
}

struct Wav {
    int channels = 0, rate = 0;
    std::vector<float> mono;  // first channel, -1..1
};

// Reads a 16-bit PCM WAV (plain or extensible header); a data size left open counts to the end.
bool ReadWav(const fs::path& path, Wav& out) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t o) {
        return static_cast<uint32_t>(static_cast<uint8_t>(b[o]) | static_cast<uint8_t>(b[o + 1]) << 8);
    };
    auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    int bits = 0;
    for (size_t o = 12; o + 8 <= b.size();) {
        const uint32_t size = u32(o + 4);
        if (std::memcmp(b.data() + o, "fmt ", 4) == 0) {
            out.channels = static_cast<int>(u16(o + 10));
            out.rate = static_cast<int>(u32(o + 12));
            bits = static_cast<int>(u16(o + 22));
        } else if (std::memcmp(b.data() + o, "data", 4) == 0) {
            if (bits != 16 || out.channels < 1) return false;
            size_t end = o + 8 + size;
            if (size == 0 || end > b.size()) end = b.size();
            const size_t step = static_cast<size_t>(out.channels) * 2;
            for (size_t p = o + 8; p + step <= end; p += step)
                out.mono.push_back(static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f);
            return true;
        }
        o += 8 + size + (size & 1);
    }
    return false;
}

struct Burst {
    double seconds;
    float peak;
    double hz;  // from zero crossings
};

// Stretches of sound separated by at least 50 ms of silence.
std::vector<Burst> Bursts(const Wav& w) {
    std::vector<Burst> out;
    const size_t gap = static_cast<size_t>(0.05 * w.rate);
    size_t i = 0;
    const float quiet = 0.003f;
    while (i < w.mono.size()) {
        while (i < w.mono.size() && std::fabs(w.mono[i]) < quiet) ++i;
        if (i >= w.mono.size()) break;
        const size_t start = i;
        size_t last = i, crossings = 0;
        float peak = 0.0f;
        bool positive = w.mono[i] > 0.0f;
        for (; i < w.mono.size() && i - last < gap; ++i) {
            const float v = std::fabs(w.mono[i]);
            if (v < quiet) continue;  // sign changes count only clear of the noise floor
            last = i;
            peak = std::max(peak, v);
            if ((w.mono[i] > 0.0f) != positive) {
                positive = !positive;
                ++crossings;
            }
        }
        const double seconds = static_cast<double>(last + 1 - start) / w.rate;
        out.push_back({seconds, peak, crossings / 2.0 / seconds});
    }
    return out;
}

// Runs one child test of this binary with OpenAL's output going to a wave file in a folder of its own.
class WaveChild {
public:
    WaveChild()
        : dir(fs::temp_directory_path() / ("lb_render_" + std::to_string(::getpid()))), wav(dir / "out.wav") {
        fs::create_directories(dir);
    }
    ~WaveChild() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // True when the child ran and exited with success.
    bool Run(const char* test) const {
        const fs::path conf = dir / "alsoft.conf";
        std::ofstream(conf)
            << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
               "dither=false\n[wave]\nfile="
            << wav.string() << "\n";
        std::vector<std::string> env{"LB_WAVE_CHILD=1", "ALSOFT_CONF=" + conf.string(),
                                     "ALSOFT_DRIVERS=wave"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ALSOFT_", 7) != 0 && std::strncmp(*e, "LB_WAVE_CHILD", 13) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = std::string("--gtest_filter=AudioRender.") + test;
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    fs::path dir, wav;
};

TEST(AudioRender, PlayedClipsAreAudibleAndPitchScalesTime) {
    WaveChild child;
    ASSERT_TRUE(child.Run("Child")) << "the playing run failed";

    Wav w;
    ASSERT_TRUE(ReadWav(child.wav, w));
    EXPECT_EQ(w.rate, 44100);
    const auto bursts = Bursts(w);
    ASSERT_EQ(bursts.size(), 3u) << "normal, double pitch and half volume; the muted play is silent";
    const Burst& normal = bursts[0];
    const Burst& fast = bursts[1];
    const Burst& soft = bursts[2];
    EXPECT_NEAR(normal.seconds, ToneSeconds, 0.01);
    EXPECT_NEAR(normal.hz, ToneHz, 5.0);
    EXPECT_GT(normal.peak, 0.2f);
    EXPECT_NEAR(fast.seconds, ToneSeconds / 2.0, 0.01);  // half as long
    EXPECT_NEAR(fast.hz, 2.0 * ToneHz, 10.0);
    EXPECT_NEAR(fast.peak, normal.peak, 0.1f * normal.peak);
    EXPECT_NEAR(soft.seconds, ToneSeconds, 0.01);
    EXPECT_NEAR(soft.peak, normal.peak / 2.0f, 0.1f * normal.peak);
}

// The music is fed to the device a piece at a time: the rendered sound has the steps of loudness of the
// clip held whole, in the same places, across the pieces, a long frame and the loop's seam.
TEST(AudioRender, AStreamedClipSoundsAsTheWholeOne) {
    WaveChild child;
    ASSERT_TRUE(child.Run("ChildStreams")) << "the playing run failed";
    Wav w;
    ASSERT_TRUE(ReadWav(child.wav, w));
    // Where each play starts: the first sound after a stretch of silence.
    std::vector<size_t> starts;
    const size_t gap = static_cast<size_t>(0.1 * w.rate);
    size_t quietRun = gap;
    for (size_t i = 0; i < w.mono.size(); ++i) {
        if (std::fabs(w.mono[i]) < 0.003f) {
            ++quietRun;
            continue;
        }
        if (quietRun >= gap) starts.push_back(i);
        quietRun = 0;
    }
    ASSERT_EQ(starts.size(), 2u) << "the streamed play, then the whole one (the last play is silent)";
    // Loudness (RMS) of the middle of each quarter second, against the first quarter of that play.
    auto levels = [&](size_t start) {
        std::vector<double> out;
        for (int k = 0; k < 9; ++k) {
            const size_t from = start + static_cast<size_t>(k * StepFrames + StepFrames / 5);
            const size_t to = start + static_cast<size_t>((k + 1) * StepFrames - StepFrames / 5);
            double sum = 0.0;
            for (size_t i = from; i < to && i < w.mono.size(); ++i) sum += double(w.mono[i]) * w.mono[i];
            out.push_back(std::sqrt(sum / static_cast<double>(to - from)));
        }
        return out;
    };
    const auto streamed = levels(starts[0]), whole = levels(starts[1]);
    ASSERT_GT(whole[0], 0.01);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const double expected = StepLevel(k) / StepLevel(0);
        EXPECT_NEAR(whole[k] / whole[0], expected, 0.05 * expected);
        EXPECT_NEAR(streamed[k] / whole[0], expected, 0.05 * expected);
    }
}

// The wave output writes its sizes when the device closes; a device left open leaves them unset.
TEST(AudioRender, DeviceLeftOpenIsClosedAtExit) {
    WaveChild child;
    ASSERT_TRUE(child.Run("ChildLeavesDeviceOpen")) << "the playing run failed";
    std::ifstream f(child.wav, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GE(b.size(), 12u);
    uint32_t riff = 0;
    std::memcpy(&riff, b.data() + 4, 4);
    EXPECT_EQ(riff, b.size() - 8) << "the header's size was not written";
    Wav w;
    ASSERT_TRUE(ReadWav(child.wav, w));
    EXPECT_EQ(Bursts(w).size(), 1u);
}

// Paused, the device stops mixing and every source keeps its place: the 0.4 s tone is still playing after
// 0.6 s of pause, and plays out once resumed. The child checks it (OpenAL Soft's wave writer rewrites its
// header when paused, so the file itself cannot be measured afterwards).
TEST(AudioRender, APausedDeviceHoldsEverySourceWhereItWas) {
    WaveChild child;
    EXPECT_TRUE(child.Run("ChildPausesTheDevice")) << "the pausing run failed";
}

}  // namespace
