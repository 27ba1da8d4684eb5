#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Trace.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "services/SimpleSoundManager.h"
#include "support/WavFile.h"

namespace fs = std::filesystem;

namespace {

// The frame counts below rest on this step: 30 frames are 0.5 s and 120 frames are the full length
// of a music clip.
constexpr float Dt = 1.0f / 60.0f;

// A silent 16-bit mono WAV of `seconds`, 8 kHz.
void WriteWav(const fs::path& path, float seconds) {
    ::WriteWav(path, 1, 8000, 16, std::vector<int>(static_cast<size_t>(seconds * 8000.0f), 0));
}

// Effect clips a little over one second (they end in the 61st frame after their start) for every effect and
// two for music, in an asset root of their own.
class SoundAssets {
public:
    SoundAssets() {
        // The process id keeps test processes that run side by side apart. Within one process the
        // path is the same each time, so only one of these objects may be alive at once.
        root = fs::temp_directory_path() / ("lb_sound_" + std::to_string(::getpid()));
        fs::create_directories(root / "Audio" / "SE");
        fs::create_directories(root / "Audio" / "BGM");
        // The position in this array equals the number in the file name, and so the effect id:
        // PanelBreak is 2, Finish is 5. The number and underscore are not part of the clip's name.
        const char* se[] = {"00_Decide",     "01_PanelMatch",  "02_PanelBreak",
                            "03_PanelSlide", "04_PanelImpact", "05_Finish"};
        // 1.0083 s at 8 kHz gives 8066 samples, or 1.00825 s. That lies between 60 frames (1.0 s)
        // and 61 frames (about 1.017 s), clear of rounding at either edge.
        for (const char* n : se) WriteWav(root / "Audio" / "SE" / (std::string(n) + ".wav"), 1.0083f);
        WriteWav(root / "Audio" / "BGM" / "00_Title.wav", 2.0f);
        WriteWav(root / "Audio" / "BGM" / "01_Game.wav", 2.0f);
        ::setenv("LOOPBURST_ASSETS", root.c_str(), 1);
    }
    ~SoundAssets() {
        ::unsetenv("LOOPBURST_ASSETS");
        // With an error code remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

class SimpleSoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // Set before the component is added, so the manager is created in a headless run.
        Application::SetHeadless(true);  // silent voices keep time by frames
        sound = GameObject::Create("Sound")->AddComponent<SimpleSoundManager>();
        // The counts show that the manager read the temporary folder. A fatal failure in SetUp
        // skips the test body, so no test runs on a wrong clip list.
        ASSERT_EQ(sound->SeClipCount(), 6);
        ASSERT_EQ(sound->BgmClipCount(), 2);
    }
    void TearDown() override {
        // Switched off here as well for tests that turned it on, since a failed ASSERT leaves the
        // body early.
        Trace::SetCapture(false);
        Engine::Reset();
    }

    // The engine's frame comes first and the manager's update second, so an effect started by an
    // update is still at time zero when the step ends and gains its first 1/60 s in the next one.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Engine::Frame(Dt);
            sound->ManagedUpdate();
        }
    }
    // The playing effect channels as "channel:clip@pitch", in channel order.
    std::string Channels() const {
        std::string out;
        for (int ch = 0; ch < SimpleSoundManager::NUM_CHANNEL; ++ch) {
            AudioSource* s = sound->SeSource(ch);
            // Idle channels are left out but the others keep their number, so a gap shows in the
            // text.
            if (!s->isPlaying()) continue;
            char buf[64];
            // %g drops trailing zeros and float noise: pitch 1.1f prints as 1.1 and 1.0f as 1. A
            // second entry is set off by a space, as in "0:Decide@1 1:PanelSlide@1".
            std::snprintf(buf, sizeof buf, "%s%d:%s@%g", out.empty() ? "" : " ", ch,
                          s->clip()->name().c_str(), s->pitch());
            out += buf;
        }
        return out;
    }

    // Built with the fixture, before SetUp, and destroyed after TearDown, so the files outlive the
    // manager that uses them.
    SoundAssets assets;
    SimpleSoundManager* sound = nullptr;
};

struct Frame {
    std::vector<std::pair<int, float>> requests;  // made before the frame's update
    const char* channels;                         // playing after it
};
struct QueueCase {
    const char* name;
    std::vector<Frame> frames;
};
// Found by GoogleTest through the argument's type; a failure then prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through WithParamInterface because the base fixture already derives from
// Test and also serves the plain tests.
class SoundQueueTest : public SimpleSoundManagerTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(SoundQueueTest, ServesOneRequestPerFrame) {
    for (size_t f = 0; f < GetParam().frames.size(); ++f) {
        const Frame& fr = GetParam().frames[f];
        // Taken before the requests so that a start inside PlaySe itself would show as a
        // difference.
        const std::string before = Channels();
        for (auto [index, pitch] : fr.requests) sound->PlaySe(index, pitch);
        EXPECT_EQ(Channels(), before) << "nothing starts before the update";
        Step();
        EXPECT_EQ(Channels(), fr.channels) << "after frame " << f;
    }
}

// The last argument turns case names into test names, so they must be unique and hold only
// letters, digits and underscores. In served_effect_queues_again the Decide at pitch 2 meets a
// pending Decide and is dropped; the one at pitch 3 comes after that was served, waits behind
// PanelSlide and takes channel 2, as 0 and 1 are still playing.
INSTANTIATE_TEST_SUITE_P(
    Script, SoundQueueTest,
    ::testing::Values(
        QueueCase{"duplicates_keep_the_first_pitch",
                  {{{{1, 1.1f}, {1, 1.2f}, {1, 1.3f}}, "0:PanelMatch@1.1"}, {{}, "0:PanelMatch@1.1"}}},
        QueueCase{"different_effects_one_per_frame_in_order",
                  {{{{0, 1.0f}, {3, 1.0f}}, "0:Decide@1"},
                   {{}, "0:Decide@1 1:PanelSlide@1"},
                   {{}, "0:Decide@1 1:PanelSlide@1"}}},
        // Only a pending request makes a duplicate; once served, the same effect queues again.
        QueueCase{"served_effect_queues_again",
                  {{{{0, 1.0f}, {3, 1.0f}, {0, 2.0f}}, "0:Decide@1"},
                   {{{0, 3.0f}}, "0:Decide@1 1:PanelSlide@1"},
                   {{}, "0:Decide@1 1:PanelSlide@1 2:Decide@3"}}},
        // Bad indexes still take their frame.
        QueueCase{"out_of_range_consumed_silently",
                  {{{{-1, 1.0f}, {6, 1.0f}, {2, 1.0f}}, ""}, {{}, ""}, {{}, "0:PanelBreak@1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimpleSoundManagerTest, AllChannelsBusyDropsTheRequestWithoutCuttingASound) {
    for (int i = 0; i < SimpleSoundManager::NUM_CHANNEL; ++i) {
        sound->PlaySe(SeId::Decide, 1.0f);
        Step();
    }
    // One start per update fills the channels in turn. The oldest has played 15 frames by now, far
    // from its end in the 61st.
    for (int ch = 0; ch < SimpleSoundManager::NUM_CHANNEL; ++ch)
        ASSERT_TRUE(sound->SeSource(ch)->isPlaying());
    const float channel0 = sound->SeSource(0)->time();

    sound->PlaySe(SeId::PanelMatch, 1.0f);
    Step();
    // The request was used up, not left waiting for a free channel.
    EXPECT_EQ(sound->PendingSeCount(), 0);
    EXPECT_EQ(Channels().find("PanelMatch"), std::string::npos);
    EXPECT_GT(sound->SeSource(0)->time(), channel0);  // not restarted

    // Channel 0 started first and frees first; the next request takes it while the rest still play.
    Step(62 - 17);
    // 62 updates have run: 16 starts, the dropped request and these 45. Channel 0 started in the
    // first, so it is 61 frames old and has ended; channel 1 is one frame younger and still inside
    // its 1.00825 s.
    ASSERT_FALSE(sound->SeSource(0)->isPlaying());
    ASSERT_TRUE(sound->SeSource(1)->isPlaying());
    sound->PlaySe(SeId::PanelBreak, 1.0f);
    Step();
    EXPECT_EQ(sound->SeSource(0)->clip()->name(), "PanelBreak");
    EXPECT_TRUE(sound->SeSource(0)->isPlaying());
}

TEST_F(SimpleSoundManagerTest, VolumeAndMuteReachEveryChannelAtTheNextUpdate) {
    // The flag tells the check whether it got the music source or an effect channel, as the two
    // have separate volumes.
    auto each = [&](auto check) {
        check(sound->BgmSource(), true);
        for (int ch = 0; ch < SimpleSoundManager::NUM_CHANNEL; ++ch) check(sound->SeSource(ch), false);
    };
    sound->Volume().SetBgmVolume(0.25f);
    sound->Volume().SetSeVolume(0.5f);
    // The setters alone change nothing on the sources; the next update carries the values over.
    each([](AudioSource* s, bool) { EXPECT_EQ(s->volume(), 1.0f); });
    Step();
    each([](AudioSource* s, bool bgm) { EXPECT_EQ(s->volume(), bgm ? 0.25f : 0.5f); });

    // Muted, effects are still taken from the queue.
    sound->Volume().SetMute(true);
    sound->PlaySe(SeId::Decide, 1.0f);
    sound->PlayBgm(BgmId::Title);
    Step();
    EXPECT_EQ(Channels(), "0:Decide@1");
    EXPECT_TRUE(sound->BgmSource()->isPlaying());
    each([](AudioSource* s, bool) {
        EXPECT_TRUE(s->mute());
        EXPECT_EQ(s->gain(), 0.0f);
    });

    sound->Volume().SetMute(false);
    Step();
    // The volumes set before muting are still there afterwards; 0.25 and 0.5 are exact in binary,
    // so plain equality is enough.
    each([](AudioSource* s, bool bgm) { EXPECT_EQ(s->gain(), bgm ? 0.25f : 0.5f); });

    sound->Volume().Reset();
    Step();
    each([](AudioSource* s, bool) { EXPECT_EQ(s->gain(), 1.0f); });
}

TEST_F(SimpleSoundManagerTest, MusicGoesOnForTheSameTrackAndRestartsAfterStop) {
    sound->PlayBgm(BgmId::Title);
    AudioSource* bgm = sound->BgmSource();
    ASSERT_TRUE(bgm->isPlaying());
    EXPECT_TRUE(bgm->loop());
    Step(30);
    // About 0.5 s after 30 frames. The exact value is kept to show below that asking for the same
    // track, by id or by name, does not touch the position.
    const float t = bgm->time();
    EXPECT_GT(t, 0.4f);

    sound->PlayBgm(BgmId::Title);
    sound->PlayBgm("Title");
    EXPECT_EQ(bgm->time(), t);
    // With two tracks only 0 and 1 are valid; an index past either end leaves the current music
    // playing.
    sound->PlayBgm(2);
    sound->PlayBgm(-1);
    EXPECT_EQ(bgm->clip()->name(), "Title");

    Step(120);  // past the 2 s clip: it loops
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_FALSE(bgm->clip()->loaded()) << "a run without a device keeps time without reading the music";

    sound->PlayBgm(BgmId::Game);
    EXPECT_EQ(bgm->clip()->name(), "Game");
    EXPECT_EQ(bgm->time(), 0.0f);
    Step(30);

    // Stopping also takes the clip off the source, and the same track asked for again begins at
    // zero instead of going on from 0.5 s.
    sound->StopBgm();
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_EQ(bgm->clip(), nullptr);
    sound->PlayBgm(BgmId::Game);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(bgm->time(), 0.0f);
}

// The music ducks under a match and a blast from the frame they start, stays down while either plays,
// and comes back over DuckRelease; the other effects leave it alone. The volumes are never touched.
TEST_F(SimpleSoundManagerTest, MusicDucksUnderAMatchOrABlastAndComesBack) {
    const float ducked = std::pow(10.0f, -SimpleSoundManager::DuckDecibels / 20.0f);
    const int release = static_cast<int>(std::ceil(SimpleSoundManager::DuckRelease / Dt));
    struct Case {
        SeId id;
        bool ducks;
    };
    for (Case c : {Case{SeId::PanelMatch, true}, Case{SeId::PanelImpact, true}, Case{SeId::PanelSlide, false},
                   Case{SeId::PanelBreak, false}, Case{SeId::Decide, false}, Case{SeId::Finish, false}}) {
        SCOPED_TRACE(static_cast<int>(c.id));
        sound->PlayBgm(BgmId::Game);
        AudioSource* bgm = sound->BgmSource();
        sound->PlaySe(c.id, 1.0f);
        Step();
        EXPECT_NEAR(bgm->level(), c.ducks ? ducked : 1.0f, 1e-4f);
        Step(58);  // the 1 s effect still plays
        EXPECT_NEAR(bgm->level(), c.ducks ? ducked : 1.0f, 1e-4f);
        Step(4 + release / 2);  // over, and half way back
        EXPECT_GE(bgm->level(), c.ducks ? ducked + 0.01f : 1.0f);
        EXPECT_LT(bgm->level(), c.ducks ? 0.99f : 1.01f);
        Step(release / 2 + 1);
        EXPECT_EQ(bgm->level(), 1.0f);
        EXPECT_EQ(bgm->volume(), 1.0f);
    }
}

TEST_F(SimpleSoundManagerTest, StopSeDiscardsPendingRequestsAndSilencesChannels) {
    sound->PlaySe(SeId::Decide, 1.0f);
    Step();
    sound->PlaySe(SeId::PanelMatch, 1.0f);
    sound->PlaySe(SeId::PanelSlide, 1.0f);
    sound->StopSe();
    EXPECT_EQ(sound->PendingSeCount(), 0);
    EXPECT_EQ(sound->SeSource(0)->clip(), nullptr);
    // More updates than the two discarded requests would have needed, so a survivor would be
    // heard.
    Step(3);
    EXPECT_EQ(Channels(), "");
}

TEST_F(SimpleSoundManagerTest, NamesMapToListingIndexes) {
    EXPECT_EQ(sound->GetSeIndex("Decide"), 0);
    EXPECT_EQ(sound->GetSeIndex("PanelSlide"), 3);
    EXPECT_EQ(sound->GetBgmIndex("Game"), 1);
    EXPECT_EQ(sound->GetSeIndex("Nope"), -1);
    sound->PlaySe("Nope", 1.0f);  // an unknown name is ignored, not a crash
    sound->PlaySe("Finish", 1.0f);
    // Two updates, so Finish has started even if the unknown name had used up a frame.
    Step(2);
    EXPECT_EQ(Channels(), "0:Finish@1");
}

TEST_F(SimpleSoundManagerTest, TraceRecordsStartsAndEveryDrop) {
    Trace::SetCapture(true);
    sound->PlaySe(SeId::PanelMatch, 1.25f);
    sound->PlaySe(SeId::PanelMatch, 1.3f);
    sound->PlaySe(9, 1.0f);
    Step(2);
    // PanelMatch holds channel 0, so one request fewer than the number of channels fills the rest.
    for (int i = 0; i < SimpleSoundManager::NUM_CHANNEL - 1; ++i) {
        sound->PlaySe(SeId::Decide, 1.0f);
        Step();
    }
    sound->PlaySe(SeId::Finish, 1.0f);
    Step();
    sound->PlaySe(SeId::PanelBreak, 1.0f);
    sound->ClearAllSeRequest();

    std::vector<nlohmann::json> events;
    for (const auto& line : Trace::captured()) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == "se" || j["event"] == "se_dropped") events.push_back(j);
    }
    // One duplicate, one start, one out of range, fifteen Decide starts, one busy and one cleared
    // make 20.
    ASSERT_EQ(events.size(), 20u);
    auto drop = [](int id, float pitch, const char* reason) {
        return nlohmann::json{{"event", "se_dropped"}, {"id", id}, {"pitch", pitch}, {"reason", reason}};
    };
    // The frame number depends on when the event happened, so it is removed, from a copy, before
    // whole objects are compared.
    auto strip = [](nlohmann::json j) {
        j.erase("frame");
        return j;
    };
    // A duplicate is reported when it is requested, ahead of the start of the request it repeats,
    // which waits for the update.
    EXPECT_EQ(strip(events[0]), drop(1, 1.3f, "duplicate"));
    EXPECT_EQ(strip(events[1]),
              (nlohmann::json{{"event", "se"}, {"id", 1}, {"pitch", 1.25f}, {"channel", 0}}));
    EXPECT_EQ(strip(events[2]), drop(9, 1.0f, "out_of_range"));
    // Events 3 to 17 are the Decide starts on channels 1 to 15.
    EXPECT_EQ(events[17]["channel"], 15);
    EXPECT_EQ(strip(events[18]), drop(5, 1.0f, "busy"));
    EXPECT_EQ(strip(events[19]), drop(2, 1.0f, "cleared"));
}

}  // namespace

namespace {
// A clip that failed to load (here the match sound is garbage) silences only its own id: the break sound,
// the next file, still plays for PanelBreak instead of moving up into the match's place.
TEST(SimpleSoundManagerClips, ABrokenClipSilencesOnlyItself) {
    // No fixture here: its SetUp would create the manager before the file could be spoiled.
    SoundAssets assets;
    std::ofstream(assets.root / "Audio" / "SE" / "01_PanelMatch.wav", std::ios::trunc) << "not a wave file";
    Engine::Reset();
    Application::SetHeadless(true);
    auto* sound = GameObject::Create("Sound")->AddComponent<SimpleSoundManager>();
    // The broken file still counts, which keeps the later ids in place.
    ASSERT_EQ(sound->SeClipCount(), 6);
    Trace::SetCapture(true);
    sound->PlaySe(1, 1.0f);
    sound->PlaySe(2, 1.0f);
    // The first update drops id 1 and the second starts id 2; a missing clip uses up its turn in
    // the queue.
    for (int i = 0; i < 2; ++i) {
        Engine::Frame(Dt);
        sound->ManagedUpdate();
    }
    std::vector<nlohmann::json> events;
    for (const auto& line : Trace::captured()) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == "se" || j["event"] == "se_dropped") events.push_back(j);
    }
    Trace::SetCapture(false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "se_dropped");
    EXPECT_EQ(events[0]["id"], 1);
    EXPECT_EQ(events[0]["reason"], "missing");
    EXPECT_EQ(events[1]["event"], "se");
    EXPECT_EQ(events[1]["id"], 2);
    ASSERT_NE(sound->SeSource(0)->clip(), nullptr);
    // Channel 0, because the dropped request took none.
    EXPECT_EQ(sound->SeSource(0)->clip()->name(), "PanelBreak");
    Engine::Reset();
}
}  // namespace
