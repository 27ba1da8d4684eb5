// Music from Ogg Vorbis files: opened by its header, streamed a piece at a time exactly as it decodes
// whole (across the loop's return to the start), close to the wave it was made from, in the right byte
// and channel order; files that are not usable Vorbis leave their own slot silent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/objects/Engine.h"
#include "support/WavFile.h"

namespace fs = std::filesystem;

namespace {

class OggClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
        Engine::Reset();
        Application::SetHeadless(true);
        dir = fs::temp_directory_path() / ("lb_ogg_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        ::unsetenv("LOOPBURST_ASSETS");
        std::error_code ec;
        fs::remove_all(dir, ec);
        Engine::Reset();
    }
    // The wave compressed as the build compresses the music.
    static bool Encode(const fs::path& wav, const fs::path& ogg, const std::string& extra = "") {
        const std::string command =
            "sox -R '" + wav.string() + "' " + extra + " -C 3 '" + ogg.string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    // Two tones, a different one in each channel, so swapped channels or bytes cannot pass for right.
    static std::vector<int> Tones(size_t frames) {
        std::vector<int> s;
        for (size_t i = 0; i < frames; ++i) {
            s.push_back(static_cast<int>(std::lround(9000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0))));
            s.push_back(static_cast<int>(std::lround(6000.0 * std::sin(2.0 * M_PI * 660.0 * i / 44100.0))));
        }
        return s;
    }
    fs::path dir;
};

TEST_F(OggClipTest, StreamedPiecesAreTheWholeDecodeAndCloseToTheirWave) {
    const size_t frames = 8 * AudioClip::StreamChunkFrames + 1234;
    const std::vector<int> source = Tones(frames);
    WriteWav(dir / "music.wav", 2, 44100, 16, source);
    ASSERT_TRUE(Encode(dir / "music.wav", dir / "01_Game.ogg"));

    auto clip = AudioClip::OpenOgg((dir / "01_Game.ogg").string());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Game");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->frames(), frames) << "the loop's length must be the wave's to the frame";
    EXPECT_TRUE(clip->streamed());
    EXPECT_FALSE(clip->loaded()) << "only the header is read when it is opened";

    // As AudioSource reads it: piece after piece to the end, then the loop's return to the start.
    std::vector<int16_t> streamed;
    std::vector<int16_t> piece(2 * AudioClip::StreamChunkFrames);
    for (size_t at = 0; at < frames;) {
        const size_t got = clip->ReadFrames(at, AudioClip::StreamChunkFrames, piece.data());
        ASSERT_GT(got, 0u) << "at frame " << at;
        streamed.insert(streamed.end(), piece.begin(), piece.begin() + static_cast<long>(2 * got));
        at += got;
    }
    EXPECT_EQ(clip->ReadFrames(frames, 10, piece.data()), 0u);
    ASSERT_EQ(clip->ReadFrames(0, AudioClip::StreamChunkFrames, piece.data()), AudioClip::StreamChunkFrames);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), streamed.begin())) << "the start again after the end";
    EXPECT_FALSE(clip->loaded());

    const std::vector<int16_t>& whole = clip->samples();
    ASSERT_EQ(whole.size(), 2 * frames);
    EXPECT_TRUE(whole == streamed);
    for (int channel = 0; channel < 2; ++channel) {
        double signal = 0, error = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double want = source[2 * i + static_cast<size_t>(channel)];
            signal += want * want;
            error += (whole[2 * i + static_cast<size_t>(channel)] - want) *
                     (whole[2 * i + static_cast<size_t>(channel)] - want);
        }
        EXPECT_LT(std::sqrt(error / signal), 0.05) << "channel " << channel;
    }
}

TEST_F(OggClipTest, FilesThatAreNoUsableVorbisLeaveOnlyTheirOwnSlotSilent) {
    const fs::path bgm = dir / "Audio" / "BGM";
    fs::create_directories(bgm);
    WriteWav(dir / "short.wav", 1, 22050, 16, std::vector<int>(2205, 3000));
    ASSERT_TRUE(Encode(dir / "short.wav", bgm / "00_Title.ogg"));
    std::ofstream(bgm / "01_Junk.ogg") << "OggS but nothing after it";
    fs::create_directories(bgm / "02_Folder.ogg");
    ASSERT_EQ(::mkfifo((bgm / "03_Pipe.ogg").c_str(), 0600), 0);
    ASSERT_TRUE(Encode(dir / "short.wav", bgm / "04_Quad.ogg", "-c 4"));
    // Of a number's two files the compressed one plays: a build tree keeps the waves beside the music.
    WriteWav(bgm / "05_Game.wav", 1, 22050, 16, std::vector<int>(500, 3000));
    ASSERT_TRUE(Encode(dir / "short.wav", bgm / "05_Game.ogg"));

    for (const char* bad : {"01_Junk.ogg", "02_Folder.ogg", "03_Pipe.ogg", "04_Quad.ogg", "missing.ogg"})
        EXPECT_EQ(AudioClip::OpenOgg((bgm / bad).string()), nullptr) << bad;

    ::setenv("LOOPBURST_ASSETS", dir.c_str(), 1);
    const auto clips = AudioResources::LoadAll("Audio/BGM", true);
    ASSERT_EQ(clips.size(), 6u);
    for (size_t id : {1u, 2u, 3u, 4u}) EXPECT_EQ(clips[id], nullptr) << id;
    ASSERT_TRUE(clips[0] && clips[5]);
    EXPECT_EQ(clips[0]->name(), "Title");
    EXPECT_EQ(clips[5]->name(), "Game");
    EXPECT_EQ(clips[5]->frames(), 2205u) << "the .ogg, not the 500-frame wave";
    EXPECT_FALSE(clips[0]->streamed()) << "a short clip is decoded whole";
    EXPECT_EQ(clips[0]->samples().size(), 2205u);
    EXPECT_NEAR(clips[0]->samples()[1000], 3000, 300);
}

}  // namespace
