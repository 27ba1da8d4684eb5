#include <gtest/gtest.h>
#include <unistd.h>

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

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Application::SetHeadless(true);
        dir = fs::temp_directory_path() / ("lb_clip_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        ::unsetenv("LOOPBURST_ASSETS");
        std::error_code ec;
        fs::remove_all(dir, ec);
        Engine::Reset();
    }
    fs::path dir;
};

TEST(AudioClipName, DropsExtensionAndOrderPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"00_Decide.wav", "Decide"}, {"/a/b/03_PanelSlide.WAV", "PanelSlide"},
        {"Title.wav", "Title"},      {"12_Game.wav", "Game"},
        {"7up.wav", "7up"},          {"00_.wav", "00_"},
        {"Big_Boom.wav", "Big_Boom"}};
    for (auto [file, name] : cases) EXPECT_EQ(AudioClip::ClipName(file), name) << file;
}

TEST_F(AudioClipTest, ConvertsTo16BitKeepingMonoOrStereo) {
    // 8-bit unsigned mono at 11025 Hz: 128 is silence, 255 the top.
    std::vector<int> bytes(11025, 128);
    bytes[1] = 255;
    bytes[2] = 0;
    WriteWav(dir / "byte.wav", 1, 11025, 8, bytes);
    auto mono = AudioClip::LoadWAV((dir / "byte.wav").string());
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->name(), "byte");
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_EQ(mono->frequency(), 11025);
    EXPECT_EQ(mono->frames(), 11025u);
    EXPECT_FLOAT_EQ(mono->length(), 1.0f);
    EXPECT_EQ(mono->samples()[0], 0);
    EXPECT_GT(mono->samples()[1], 32000);
    EXPECT_LE(mono->samples()[2], -32767);

    // 16-bit stereo stays as it is: the channels are not swapped or mixed.
    std::vector<int> lr;
    for (int i = 0; i < 4410; ++i) lr.insert(lr.end(), {1000, -2000});
    WriteWav(dir / "lr.wav", 2, 44100, 16, lr);
    auto stereo = AudioClip::LoadWAV((dir / "lr.wav").string());
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frames(), 4410u);
    EXPECT_NEAR(stereo->length(), 0.1f, 1e-6f);
    EXPECT_EQ(stereo->samples()[0], 1000);
    EXPECT_EQ(stereo->samples()[1], -2000);

    // More channels are folded down to two.
    WriteWav(dir / "quad.wav", 4, 22050, 16, std::vector<int>(4 * 2205, 500));
    auto quad = AudioClip::LoadWAV((dir / "quad.wav").string());
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->channels(), 2);
    EXPECT_EQ(quad->frames(), 2205u);
}

TEST_F(AudioClipTest, UnreadableFilesGiveNoClip) {
    std::ofstream(dir / "junk.wav") << "not a wave file";
    EXPECT_EQ(AudioClip::LoadWAV((dir / "junk.wav").string()), nullptr);
    EXPECT_EQ(AudioClip::LoadWAV((dir / "missing.wav").string()), nullptr);
}

// A clip's id is the number its file starts with, so a missing or broken clip silences only itself and
// every later id keeps its sound; a file without a number comes after the numbered ones.
TEST_F(AudioClipTest, FolderPutsEachClipAtItsFilesNumber) {
    const fs::path se = dir / "Audio" / "SE";
    fs::create_directories(se);
    for (const char* n : {"02_C.wav", "00_A.wav", "10_D.wav", "01_B.wav", "Extra.wav"})
        WriteWav(se / n, 1, 8000, 16, std::vector<int>(80, 0));
    std::ofstream(se / "05_Broken.wav") << "garbage";
    std::ofstream(se / "readme.txt") << "not audio";
    ::setenv("LOOPBURST_ASSETS", dir.c_str(), 1);

    std::vector<std::string> names;
    for (const auto& c : AudioResources::LoadAll("Audio/SE")) names.push_back(c ? c->name() : "-");
    EXPECT_EQ(names,
              (std::vector<std::string>{"A", "B", "C", "-", "-", "-", "-", "-", "-", "-", "D", "Extra"}));
    EXPECT_TRUE(AudioResources::LoadAll("Audio/NoSuchFolder").empty());
}

// Music is opened, not read: the header gives its length at once and the samples come on first use, the
// same as a plain read would give them; anything that is not plain 16-bit PCM is read at once.
TEST_F(AudioClipTest, OpenedClipsReadTheirSamplesOnFirstUse) {
    struct Case {
        const char* name;
        int channels, rate, bits;
        bool deferred;
    };
    const Case cases[] = {{"stereo16.wav", 2, 44100, 16, true},
                          {"mono16.wav", 1, 22050, 16, true},
                          {"mono8.wav", 1, 11025, 8, false}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<int> values;
        for (int i = 0; i < 300 * tc.channels; ++i)
            values.push_back(tc.bits == 8 ? 128 + i % 100 : i * 37 - 4000);
        WriteWav(dir / tc.name, tc.channels, tc.rate, tc.bits, values);
        auto read = AudioClip::LoadWAV((dir / tc.name).string());
        auto opened = AudioClip::OpenWAV((dir / tc.name).string());
        ASSERT_TRUE(read && opened);
        EXPECT_EQ(opened->loaded(), !tc.deferred);
        EXPECT_EQ(opened->name(), read->name());
        EXPECT_EQ(opened->frames(), 300u);
        EXPECT_EQ(opened->channels(), tc.channels);
        EXPECT_EQ(opened->frequency(), tc.rate);
        EXPECT_FLOAT_EQ(opened->length(), read->length());
        EXPECT_EQ(opened->samples(), read->samples());
        EXPECT_TRUE(opened->loaded());
    }
    std::ofstream(dir / "junk.wav") << "not a wave file";
    EXPECT_EQ(AudioClip::OpenWAV((dir / "junk.wav").string()), nullptr);
    EXPECT_EQ(AudioClip::OpenWAV((dir / "missing.wav").string()), nullptr);
}

// A file cut short after it was opened plays as silence, not as whatever memory follows.
TEST_F(AudioClipTest, AnOpenedClipWhoseFileChangedShapeIsSilent) {
    WriteWav(dir / "music.wav", 2, 44100, 16, std::vector<int>(2 * 500, 1000));
    auto opened = AudioClip::OpenWAV((dir / "music.wav").string());
    ASSERT_TRUE(opened);
    WriteWav(dir / "music.wav", 1, 8000, 16, std::vector<int>(50, 1000));
    EXPECT_TRUE(opened->samples().empty());
    EXPECT_EQ(opened->frames(), 0u);
}

}  // namespace
