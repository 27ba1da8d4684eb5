// The player's options file is outside input: whatever lies at its path, the options come out as the
// defaults or as the flags it really holds, and a change replaces the file whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/Application.h"
#include "services/PlayerOptions.h"
#include "support/TempDir.h"

namespace {

// Checks what PlayerOptions makes of the bytes or folder found at its path. SetUp points the
// persistent data path at a fresh temporary folder, a test puts something at Path(), and Load then
// has to yield flags or defaults. The options live in one shared instance that outlasts each
// fixture, so TearDown resets it, or one test's flags would leak into the next.
class PlayerOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("lb_options_");
        ASSERT_FALSE(dir.empty());
        Application::SetPersistentDataPath(dir);
    }
    void TearDown() override {
        PlayerOptions::Instance().Reset();
        Application::Reset();
        RemoveTempDir(dir);
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // Load runs. Binary mode and the string's own length keep NULs intact.
    void Write(const std::string& bytes) { std::ofstream(PlayerOptions::Path(), std::ios::binary) << bytes; }
    std::string dir;
};

struct FileCase {
    // Becomes part of the generated test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    std::string content;
    bool symbols, seen;
};

class PlayerOptionsFileTest : public PlayerOptionsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PlayerOptionsFileTest, ReadsOnlyFlagsOfTheRightKind) {
    Write(GetParam().content);
    PlayerOptions::Instance().Load();
    EXPECT_EQ(PlayerOptions::Instance().ColorSymbols(), GetParam().symbols);
    EXPECT_EQ(PlayerOptions::Instance().HowToPlaySeen(), GetParam().seen);
}

// TooLarge is well-formed JSON of 8030 bytes with colorSymbols true, yet expects false: size alone
// rules it out. Binary passes its length, 4, because the leading NUL would otherwise end the
// string at once.
INSTANTIATE_TEST_SUITE_P(
    Files, PlayerOptionsFileTest,
    ::testing::Values(FileCase{"Both", R"({"colorSymbols":true,"howToPlaySeen":true})", true, true},
                      FileCase{"OneKeyMissing", R"({"howToPlaySeen":true})", false, true},
                      FileCase{"NumbersAreNotFlags", R"({"colorSymbols":1,"howToPlaySeen":"yes"})", false,
                               false},
                      FileCase{"NotAnObject", R"([true,true])", false, false},
                      FileCase{"Truncated", R"({"colorSymbols":tr)", false, false},
                      FileCase{"Binary", std::string("\0\xff\x01{", 4), false, false},
                      FileCase{"TooLarge", R"({"colorSymbols":true,"pad":")" + std::string(8000, 'x') + "\"}",
                               false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerOptionsTest, AFolderAtThePathLeavesTheDefaultsAndAChangeIsKept) {
    std::filesystem::create_directory(PlayerOptions::Path());
    PlayerOptions::Instance().Load();
    EXPECT_FALSE(PlayerOptions::Instance().ColorSymbols());
    PlayerOptions::Instance().SetColorSymbols(true);  // cannot replace a folder: kept in memory
    EXPECT_TRUE(PlayerOptions::Instance().ColorSymbols());
    EXPECT_TRUE(std::filesystem::is_directory(PlayerOptions::Path()));

    // Works because the folder is still empty; the path is then free for a file.
    std::filesystem::remove(PlayerOptions::Path());
    // This save must write both flags, as the earlier change to colorSymbols never reached the
    // disk.
    PlayerOptions::Instance().SetHowToPlaySeen(true);
    PlayerOptions::Instance().Load();
    EXPECT_TRUE(PlayerOptions::Instance().ColorSymbols());
    EXPECT_TRUE(PlayerOptions::Instance().HowToPlaySeen());
}

}  // namespace
