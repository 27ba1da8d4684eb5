// SaveData's record, its round trip through the file, and what it does with damaged files and failed writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <random>

#include "SaveFixture.h"
#include "platform/io/Files.h"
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
    const SaveDataObject records[] = {
        {1, 37, 0, 98765},
        {1, 0, 100, INT32_MAX},
        {1, 100, 1, INT32_MIN},
        {1, 100, 100, 0},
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
    EXPECT_EQ(ReadFile(SavePath()).size(), 112u);
    EXPECT_FALSE(std::filesystem::exists(Files::TempPathFor(SavePath())));
}

// A file that is not a save record must leave the record exactly as it was.
class SaveDataDamaged : public SaveFixture {
protected:
    static constexpr SaveDataObject Before{1, 12, 34, 5678};
    void SetUp() override {
        SaveFixture::SetUp();
        SetRecord(Before);
    }
    void ExpectRejected(std::string_view file, const std::string& what) {
        WriteFile(SavePath(), file);
        EXPECT_FALSE(Save().Load()) << what;
        EXPECT_EQ(Save().Data(), Before) << what;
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
    EXPECT_FALSE(Save().Load());
    EXPECT_EQ(Save().Data(), Before);
    std::filesystem::remove(SavePath());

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

// Save replaces the file atomically: a failure anywhere leaves the old file byte for byte.
class SaveDataFailedWrite : public SaveFixture {
protected:
    static constexpr SaveDataObject Stored{1, 10, 20, 3000};
    static constexpr SaveDataObject Newer{1, 90, 80, 7000};
};

TEST_F(SaveDataFailedWrite, OldFileSurvivesAndRecordStays) {
    struct Fault {
        const char* name;
        std::function<void()> apply, clear;
        bool tempLeftOver;  // the fault itself is the thing at the temporary path
    };
    const std::string temp = Files::TempPathFor(SavePath());
    rlimit savedLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    const Fault faults[] = {
        {"a folder where the temporary file goes",
         [&] {
             std::filesystem::create_directory(temp);
             WriteFile(temp + "/keep", "x");
         },
         [&] { std::filesystem::remove_all(temp); }, true},
        // Opening a pipe for writing waits for a reader: the save must refuse it, not hang the game.
        {"a pipe where the temporary file goes", [&] { ASSERT_EQ(mkfifo(temp.c_str(), 0644), 0); },
         [&] { std::filesystem::remove(temp); }, true},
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
         false},
        {"no cipher key", [] { Settings::Set("SaveKey", ""); }, [] {}, false},  // settings reload below
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        Settings::Reset();
        Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
        SetRecord(Stored);
        ASSERT_TRUE(Save().Save());
        const std::string before = ReadFile(SavePath());

        SetRecord(Newer);
        fault.apply();
        bool saved = Save().Save();
        bool tempExists = std::filesystem::exists(temp);
        fault.clear();  // before any check can print

        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFile(SavePath()), before);
        EXPECT_EQ(Save().Data(), Newer);
        EXPECT_EQ(tempExists, fault.tempLeftOver);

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

TEST_F(SaveDataFailedWrite, StaleTemporaryFileDoesNotMatter) {
    WriteFile(Files::TempPathFor(SavePath()), std::string(500, 'z'));
    SetRecord(Newer);
    ASSERT_TRUE(Save().Save());
    EXPECT_FALSE(std::filesystem::exists(Files::TempPathFor(SavePath())));
    Save().Reset();
    ASSERT_TRUE(Save().Load());
    EXPECT_EQ(Save().Data(), Newer);
}
}  // namespace
