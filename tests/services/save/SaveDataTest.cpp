// SaveData's record, its round trip through the file, and what it does with damaged files and failed writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <random>

#include "SaveFixture.h"
#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"
#include "services/Crypt.h"

namespace {
using SaveDataRecord = SaveFixture;

TEST_F(SaveDataRecord, FirstStartHasTheDefaults) {
    EXPECT_FALSE(Save().Load());  // no file
    EXPECT_EQ(Save().GetBgmVolume(), 100);
    EXPECT_EQ(Save().GetSeVolume(), 100);
    EXPECT_EQ(Save().GetHighScore(), 0);
    EXPECT_FALSE(Save().IsNewHighScore(0));
    EXPECT_TRUE(Save().IsNewHighScore(1));
}

TEST_F(SaveDataRecord, VolumesAreClampedScoresAreNot) {
    const std::pair<int, int> volumes[] = {{150, 100}, {101, 100}, {100, 100},    {55, 55},
                                           {0, 0},     {-5, 0},    {INT32_MIN, 0}};
    for (auto [in, stored] : volumes) {
        Save().SetBgmVolume(in);
        Save().SetSeVolume(in);
        EXPECT_EQ(Save().GetBgmVolume(), stored) << in;
        EXPECT_EQ(Save().GetSeVolume(), stored) << in;
    }
    Save().SetHighScore(-7);
    EXPECT_EQ(Save().GetHighScore(), -7);
    Save().SetHighScore(500);
    EXPECT_FALSE(Save().IsNewHighScore(500));
    EXPECT_FALSE(Save().IsNewHighScore(499));
    EXPECT_TRUE(Save().IsNewHighScore(501));
}

TEST_F(SaveDataRecord, ValuesRoundTripThroughTheFile) {
    // The best only rises from one save to the next (a save never lowers the best in the file).
    const SaveDataObject records[] = {
        {1, 100, 100, INT32_MIN},
        {1, 37, 0, 0},
        {1, 100, 1, 98765},
        {1, 0, 0, INT32_MAX},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.ToJson());
        SetRecord(r);
        ASSERT_TRUE(Save().Save());
        Save().Reset();
        ASSERT_TRUE(Save().Load());
        EXPECT_EQ(Save().Data(), r);
    }
    // Saving over a longer file leaves nothing of it behind, and no temporary file either.
    EXPECT_EQ(ReadFile(SavePath()), SaveData::Encode(records[3]).value());
    EXPECT_LT(ReadFile(SavePath()).size(), SaveData::Encode(records[0]).value().size());
    EXPECT_TRUE(Leftovers().empty()) << ::testing::PrintToString(Leftovers());
}

// The file says version 1 whatever an older file said, and keeps the permissions it was given.
TEST_F(SaveDataRecord, WritesVersionOneAndKeepsTheFilesMode) {
    SetRecord({1, 10, 20, 30});
    ASSERT_TRUE(Save().Save());
    struct stat st {};
    ASSERT_EQ(stat(SavePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new save is the player's alone";

    WriteFile(SavePath(), HandMadeStream(Crypt::Encrypt(R"({"version":7,"highScore":5})").value()));
    ASSERT_EQ(chmod(SavePath().c_str(), 0640), 0);
    ASSERT_TRUE(Save().Load());
    EXPECT_EQ(Save().Data().version, 7) << "loaded as it is";
    ASSERT_TRUE(Save().Save());
    ASSERT_EQ(stat(SavePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(SaveData::Decode(ReadFile(SavePath()))->version, 1);
}

// A file that is not a save record must leave the record exactly as it was.
class SaveDataDamaged : public SaveFixture {
protected:
    static constexpr SaveDataObject Before{1, 12, 34, 5678};
    void SetUp() override {
        SaveFixture::SetUp();
        SetRecord(Before);
    }
    // The file is rejected, the record stays, and the file is kept byte for byte beside the save.
    void ExpectRejected(std::string_view file, const std::string& what) {
        WriteFile(SavePath(), file);
        EXPECT_FALSE(Save().Load()) << what;
        EXPECT_EQ(Save().Data(), Before) << what;
        EXPECT_FALSE(std::filesystem::exists(SavePath())) << what;
        auto left = Leftovers();
        ASSERT_FALSE(left.empty()) << what;
        ASSERT_LE(left.size(), SaveData::MaxRejectedKept) << what;
        std::string newest;
        long newestNumber = 0;
        for (const auto& name : left) {
            long n = std::stol(name.substr(name.rfind('-') + 1));
            if (n > newestNumber) newestNumber = n, newest = name;
        }
        EXPECT_EQ(ReadFile(dir + "/" + newest), file) << what;
    }
    static std::string Enciphered(std::string_view json) { return Crypt::Encrypt(json).value_or(""); }
    static std::string GoodFile() { return SaveData::Encode(SaveDataObject{1, 40, 50, 60}).value(); }
};

TEST_F(SaveDataDamaged, MalformedFilesAreRejected) {
    const std::string good = GoodFile();
    auto patched = [&](std::size_t at, char value) {
        std::string f = good;
        f[at] = value;
        return f;
    };
    const std::string encJson = Enciphered(R"({"version":1,"bgmVolume":1,"seVolume":2,"highScore":3})");
    const std::pair<std::string, std::string> cases[] = {
        {"empty file", ""},
        {"header only", good.substr(0, 17)},
        {"header record tag", patched(0, '\x01')},
        {"header id", patched(5, '\x00')},
        {"major version", patched(9, '\x02')},
        {"minor version", patched(13, '\x01')},
        {"not a string record", patched(17, '\x07')},
        {"string is not the root object", patched(18, '\x02')},
        {"length past the end", patched(22, '\x59')},
        {"length of six groups",
         HandMadeStream("").substr(0, 22) + std::string("\x80\x80\x80\x80\x80\x01", 6) + "x\x0B"},
        {"length above 2^31-1",
         HandMadeStream("").substr(0, 22) + std::string("\xFF\xFF\xFF\xFF\x0F", 5) + "\x0B"},
        {"end record missing", good.substr(0, good.size() - 1)},
        {"wrong end record", patched(good.size() - 1, '\x0C')},
        {"bad Base64 character", patched(30, '*')},
        {"Base64 with a line break", HandMadeStream(encJson.substr(0, 44) + "\n" + encJson.substr(44))},
        {"cipher not whole blocks", HandMadeStream(Crypt::Base64Encode(std::string(15, 'a')))},
        {"plain JSON, not enciphered", HandMadeStream(R"({"highScore":1})")},
        {"JSON not an object", HandMadeStream(Enciphered("[1,2,3]"))},
        {"JSON cut short", HandMadeStream(Enciphered(R"({"version":1,"bgmVolume":1)"))},
        {"text after the closing brace", HandMadeStream(Enciphered(R"({"highScore":1}x)"))},
        {"NUL inside the text", HandMadeStream(Enciphered(std::string("{\"highScore\":1\0}", 16)))},
        {"text after the padding", HandMadeStream(Enciphered(std::string("{\"highScore\":1}\0x", 17)))},
        {"value is a string", HandMadeStream(Enciphered(R"({"bgmVolume":"50"})"))},
        {"value is a fraction", HandMadeStream(Enciphered(R"({"highScore":1.5})"))},
        {"value is null", HandMadeStream(Enciphered(R"({"seVolume":null})"))},
        {"value above int32", HandMadeStream(Enciphered(R"({"highScore":2147483648})"))},
        {"value below int32", HandMadeStream(Enciphered(R"({"highScore":-2147483649})"))},
        {"value beyond 64 bits", HandMadeStream(Enciphered(R"({"highScore":99999999999999999999999})"))},
    };
    for (const auto& [what, file] : cases) ExpectRejected(file, what);
}

TEST_F(SaveDataDamaged, SomethingElseAtThePathIsRejected) {
    std::filesystem::create_directory(SavePath());
    WriteFile(SavePath() + "/inside", "x");
    EXPECT_FALSE(Save().Load());
    EXPECT_EQ(Save().Data(), Before);
    EXPECT_EQ(ReadFile(SavePath() + SaveData::RejectedSuffix + "1/inside"), "x") << "moved aside whole";
    ASSERT_TRUE(Save().Save()) << "the path is free again";

    // A file far larger than any record is not read at all, even when it starts like a good one.
    ExpectRejected(GoodFile() + std::string(SaveData::MaxFileSize, '\0'), "huge file");
}

// Deterministic fuzzing: every truncation and every single-bit flip of a good file, and random files
// that get past the stream records into the Base64, cipher and JSON layers.
TEST_F(SaveDataDamaged, TruncatedFlippedAndRandomFilesAreRejected) {
    const std::string good = GoodFile();
    for (std::size_t n = 0; n < good.size(); ++n)
        ExpectRejected(good.substr(0, n), "truncated to " + std::to_string(n));
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string f = good;
            f[i] = static_cast<char>(f[i] ^ (1 << bit));
            ExpectRejected(f, "bit " + std::to_string(bit) + " of byte " + std::to_string(i));
        }
    }

    std::mt19937 rng(20240611u);
    auto bytes = [&](std::size_t n) {
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
        return s;
    };
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 300; ++i) {
        ExpectRejected(bytes(rng() % 200), "random bytes " + std::to_string(i));
        std::string b64(4 * (1 + rng() % 30), 'A');
        for (auto& c : b64) c = alphabet[rng() % 64];
        ExpectRejected(HandMadeStream(b64.substr(0, 124)), "random Base64 " + std::to_string(i));
        ExpectRejected(HandMadeStream(Crypt::Base64Encode(bytes(16 * (1 + rng() % 5)))),
                       "random blocks " + std::to_string(i));
    }
}

// Save replaces the file atomically: a failure anywhere leaves the old file byte for byte, and says so on
// stderr and in the trace.
class SaveDataFailedWrite : public SaveFixture {
protected:
    static constexpr SaveDataObject Stored{1, 10, 20, 3000};
    static constexpr SaveDataObject Newer{1, 90, 80, 7000};
    void SetUp() override {
        SaveFixture::SetUp();
        Log::SetCapture(true);
        Trace::SetCapture(true);
    }
    void TearDown() override {
        Log::SetCapture(false);
        Trace::SetCapture(false);
        SaveFixture::TearDown();
    }
    static std::string LastTraceLine() { return Trace::captured().empty() ? "" : Trace::captured().back(); }
};

TEST_F(SaveDataFailedWrite, OldFileSurvivesAndTheFailureIsReported) {
    struct Fault {
        const char* name;
        std::function<void()> apply, clear;
        const char* reason;  // in the warning and the trace line
    };
    rlimit savedLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    std::vector<Fault> faults = {
        // The disk fills up in the middle of the write (the file size limit stands in for it; works as root).
        {"disk full mid-write",
         [&] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit small = savedLimit;
             small.rlim_cur = 50;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &savedLimit);
             signal(SIGXFSZ, SIG_DFL);
         },
         "File too large"},
        {"no cipher key", [] { Settings::Set("SaveKey", ""); }, [] {}, "no usable cipher key"},
    };
    if (geteuid() != 0)  // root writes into a read-only folder all the same
        faults.push_back({"read-only folder", [&] { chmod(dir.c_str(), 0500); },
                          [&] { chmod(dir.c_str(), 0700); }, "Permission denied"});
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        Settings::Reset();
        Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
        std::filesystem::remove(SavePath());  // the best in the file never falls: each case starts afresh
        SetRecord(Stored);
        ASSERT_TRUE(Save().Save());
        const std::string before = ReadFile(SavePath());
        Log::SetCapture(true);

        SetRecord(Newer);
        fault.apply();
        bool saved = Save().Save();
        auto left = Leftovers();
        fault.clear();  // before any check can print

        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFile(SavePath()), before);
        EXPECT_EQ(Save().Data(), Newer);
        EXPECT_TRUE(left.empty()) << "no temporary left: " << ::testing::PrintToString(left);
        ASSERT_EQ(Log::captured().size(), 1u);
        EXPECT_NE(Log::captured()[0].find(fault.reason), std::string::npos) << Log::captured()[0];
        EXPECT_NE(LastTraceLine().find(R"("event":"save","result":"failed")"), std::string::npos);
        EXPECT_NE(LastTraceLine().find(fault.reason), std::string::npos) << LastTraceLine();

        // The old file still loads, and the next save once the fault is gone works.
        SaveDataObject kept = Save().Data();
        Save().Reset();
        Settings::Reset();
        Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
        ASSERT_TRUE(Save().Load());
        EXPECT_EQ(Save().Data(), Stored);
        SetRecord(kept);
        ASSERT_TRUE(Save().Save());
        Save().Reset();
        ASSERT_TRUE(Save().Load());
        EXPECT_EQ(Save().Data(), Newer);
    }
}

// Where the folder itself is unusable there is no old file to keep: the save fails loudly, never silently.
TEST_F(SaveDataFailedWrite, AnUnusableFolderIsAWarningAndATraceLine) {
    WriteFile(dir + "/plain", "a file, not a folder");
    const struct {
        const char* name;
        std::string folder;
        const char* reason;
    } cases[] = {
        {"a file in place of the folder", dir + "/plain/", "it is a file, not a folder"},
        {"a path too long", dir + "/" + std::string(300, 'n') + "/", "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application::SetPersistentDataPath(c.folder);
        Log::SetCapture(true);
        SetRecord(Newer);
        EXPECT_FALSE(Save().Save());
        ASSERT_EQ(Log::captured().size(), 1u);
        EXPECT_NE(Log::captured()[0].find(c.reason), std::string::npos) << Log::captured()[0];
        EXPECT_NE(LastTraceLine().find(R"("result":"failed")"), std::string::npos) << LastTraceLine();
    }
    Application::SetPersistentDataPath(dir);
}

// Whatever was left at a temporary's name never blocks a save: the old fixed name may hold a folder, a pipe
// or a link, and a writer that died leaves its own temporary. A live writer's temporary is left alone.
TEST_F(SaveDataFailedWrite, LeftoversAtTemporaryNamesNeverBlockASave) {
    const std::string legacy = SavePath() + ".tmp";
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    const std::string deadTemp = SavePath() + ".tmp-" + std::to_string(dead) + "-abcdef";
    const std::string liveTemp = SavePath() + ".tmp-" + std::to_string(getppid()) + "-ghijkl";
    const std::string outside = dir + "/outside";
    const struct {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> leftAfter;
    } cases[] = {
        {"a folder at the old name",
         [&] {
             std::filesystem::create_directory(legacy);
             WriteFile(legacy + "/keep", "x");
         },
         {"savedata.json.tmp"}},
        {"a pipe at the old name", [&] { ASSERT_EQ(mkfifo(legacy.c_str(), 0644), 0); }, {}},
        {"a link at the old name",
         [&] {
             WriteFile(outside, "not ours");
             std::filesystem::create_symlink(outside, legacy);
         },
         {"outside"}},
        {"a dead writer's temporary", [&] { WriteFile(deadTemp, std::string(500, 'z')); }, {}},
        {"a live writer's temporary",
         [&] { WriteFile(liveTemp, "busy"); },
         {"savedata.json.tmp-" + std::to_string(getppid()) + "-ghijkl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTempDir(dir);
        std::filesystem::create_directories(dir);
        c.make();
        SetRecord(Newer);
        ASSERT_TRUE(Save().Save());
        Save().Reset();
        ASSERT_TRUE(Save().Load());
        EXPECT_EQ(Save().Data(), Newer);
        EXPECT_EQ(Leftovers(), c.leftAfter);
        if (std::filesystem::exists(outside)) {
            EXPECT_EQ(ReadFile(outside), "not ours") << "a link is removed, never followed";
        }
    }
}

// A record the loader rejects is moved aside before anything can overwrite it: a best of 99999 beside one
// key of the wrong type is still on disk after the next save, and it is the newest few that are kept.
TEST_F(SaveDataFailedWrite, ARejectedRecordIsMovedAsideBeforeTheNextSave) {
    const std::string precious = HandMadeStream(
        Crypt::Encrypt(R"({"version":1,"bgmVolume":"loud","seVolume":100,"highScore":99999})").value());
    WriteFile(SavePath(), precious);
    EXPECT_FALSE(Save().Load());
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_NE(Log::captured()[0].find("savedata.json.rejected-1"), std::string::npos) << Log::captured()[0];
    SetRecord({1, 100, 100, 3460});
    ASSERT_TRUE(Save().Save());
    EXPECT_EQ(ReadFile(SavePath() + ".rejected-1"), precious);
    EXPECT_EQ(Save().Data().highScore, 3460);

    for (int i = 0; i < 8; ++i) {
        WriteFile(SavePath(), "junk " + std::to_string(i));
        EXPECT_FALSE(Save().Load());
    }
    auto left = Leftovers();
    ASSERT_EQ(left.size(), SaveData::MaxRejectedKept);
    EXPECT_EQ(left.front(), "savedata.json.rejected-5");
    EXPECT_EQ(ReadFile(SavePath() + ".rejected-9"), "junk 7");
}

// Two games sharing one data folder, 1,000 saves each: every save lands and the file always decodes.
TEST_F(SaveDataFailedWrite, TwoGamesSharingAFolderNeverLoseASave) {
    constexpr int kSaves = 1000;
    auto game = [&](int id) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        Log::SetCapture(false);
        Trace::SetCapture(false);
        int failed = 0;
        for (int i = 1; i <= kSaves; ++i) {
            SetRecord({1, id, 0, i});
            failed += !Save().Save();
        }
        _exit(failed > 255 ? 255 : failed);
    };
    pid_t a = game(1), b = game(2);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const pid_t games[2] = {a, b};
    int status[2] = {-1, -1};
    bool done[2] = {false, false};
    int reads = 0, undecodable = 0;
    while (!done[0] || !done[1]) {
        std::string file;
        if (Files::ReadAll(SavePath(), SaveData::MaxFileSize, file) == Files::ReadResult::Ok) {
            ++reads;
            undecodable += !SaveData::Decode(file).has_value();
        }
        for (int k = 0; k < 2; ++k)
            if (!done[k] && waitpid(games[k], &status[k], WNOHANG) == games[k]) done[k] = true;
    }
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(WIFEXITED(status[k]));
        EXPECT_EQ(WEXITSTATUS(status[k]), 0) << "saves that failed in game " << k + 1;
    }
    EXPECT_EQ(undecodable, 0) << "of " << reads << " reads";
    auto last = SaveData::Decode(ReadFile(SavePath()));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->highScore, kSaves) << "the last save of either game is the one on disk";
    EXPECT_TRUE(Leftovers().empty()) << ::testing::PrintToString(Leftovers());
}
}  // namespace
