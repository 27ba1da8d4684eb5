// The player's configuration file is untrusted input: good lines set their options, every bad line is
// skipped with a warning naming its line, nothing throws, and the command line, parsed on top, wins.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/ProgramOptions.h"
#include "platform/io/UserConfig.h"

namespace fs = std::filesystem;

namespace {
struct Outcome {
    int windowWidth, windowHeight;
    bool fullscreen;
    std::string lang;
    std::vector<std::string> warnings;  // a part of each warning, in order
    bool noAds = false;
};

TEST(UserConfigTest, GoodLinesApplyAndBadOnesAreSkippedWithAWarning) {
    const struct Case {
        const char* name;
        std::string text;
        Outcome want;
    } cases[] = {
        {"all three keys, spaces and comments",
         "# mine\n  window-size = 900x1600  \nfullscreen=true\r\n\nlang = ja # Japanese\n",
         {900, 1600, true, "ja", {}}},
        {"a later line wins",
         "lang = ja\nlang = en\nfullscreen = true\nfullscreen = false\n",
         {0, 0, false, "en", {}}},
        {"bad values keep the earlier good one",
         "lang = ja\nlang = fr\nwindow-size = 800x600\nwindow-size = 5x5\nwindow-size = big\n"
         "fullscreen = yes\n",
         {800, 600, false, "ja", {"x:2: bad value for --lang", "x:4:", "x:5:", "x:6: fullscreen"}}},
        {"unknown keys and options that are not settings",
         "size = 100x100\nheadless = true\nseed = 3\n--lang = ja\n",
         {0, 0, false, "", {"x:1: unknown key 'size'", "x:2:", "x:3:", "x:4:"}}},
        {"lines that are no setting",
         "just words\n= ja\nlang\n\x01\x02\xff=\xfe\n",
         {0,
          0,
          false,
          "",
          {"x:1: not a 'key = value' line", "x:2: unknown key ''", "x:3:", "x:4: unknown key"}}},
        {"a value that smuggles an option",
         "lang = ja --headless\nwindow-size = 800x600=1\n",
         {0, 0, false, "", {"x:1:", "x:2:"}}},
        {"a byte-order mark before the first line",
         "\xEF\xBB\xBFlang = ja\nfullscreen = true\n",
         {0, 0, true, "ja", {}}},
        {"a byte-order mark later is part of its line",
         "lang = ja\n\xEF\xBB\xBF fullscreen = true\n",
         {0, 0, false, "ja", {"x:2: unknown key"}}},
        {"the ad stand-ins off, then a bad value that leaves them so",
         "ads = off\nads = no\n",
         {0, 0, false, "", {"x:2: ads is on or off"}, true}},
        {"the ad stand-ins on again", "ads = off\nads=on\n", {0, 0, false, "", {}, false}},
        {"a long line without a newline",
         "lang = " + std::string(100000, 'j'),
         {0, 0, false, "", {"x:1: the value of lang is too long"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramOptions o;
        std::vector<std::string> warnings;
        UserConfig::Apply(c.text, "x", o, warnings);
        EXPECT_EQ(o.windowWidth, c.want.windowWidth);
        EXPECT_EQ(o.windowHeight, c.want.windowHeight);
        EXPECT_EQ(o.fullscreen, c.want.fullscreen);
        EXPECT_EQ(o.lang, c.want.lang);
        EXPECT_EQ(o.noAds, c.want.noAds);
        EXPECT_FALSE(o.headless);
        EXPECT_FALSE(o.seed.has_value());
        ASSERT_EQ(warnings.size(), c.want.warnings.size());
        for (size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(warnings[i].find(c.want.warnings[i]), 0u) << warnings[i];
            EXPECT_LT(warnings[i].size(), 200u) << "a warning quotes a bounded part of the line";
        }
    }
}

TEST(UserConfigTest, TheCommandLineWinsOverTheFile) {
    ProgramOptions o;
    std::vector<std::string> warnings;
    UserConfig::Apply("window-size = 900x1600\nfullscreen = true\nlang = ja\n", "x", o, warnings);
    std::string error;
    // Parse writes into the options Apply has already filled, and this order is what gives the
    // command line the last word.
    ASSERT_TRUE(ProgramOptions::Parse({"--lang", "en", "--window-size", "300x500", "--mute"}, o, error))
        << error;
    EXPECT_EQ(o.lang, "en");
    EXPECT_EQ(o.windowWidth, 300);
    EXPECT_EQ(o.windowHeight, 500);
    EXPECT_TRUE(o.fullscreen) << "what the command line leaves alone keeps the file's value";
    EXPECT_TRUE(o.mute);

    // A refused command line leaves the configured options as they were.
    EXPECT_FALSE(ProgramOptions::Parse({"--lang", "ja", "--frames", "x"}, o, error));
    // The valid "--lang ja" stands before the bad "--frames x", so en shows that nothing read
    // ahead of the error was kept.
    EXPECT_EQ(o.lang, "en");
}

TEST(UserConfigTest, FilesThatCannotBeASettingsFileAreAWarningNeverAHang) {
    const std::string dir = ::testing::TempDir() + "lb_user_config/";
    // Leftovers of an earlier run must go first, since mkfifo fails on a name that exists.
    fs::remove_all(dir);
    fs::create_directories(dir + "folder");
    // Nobody writes to this fifo, so an ordinary blocking open for reading would wait forever.
    ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0600), 0);
    // One byte over the limit, and all of it a comment, so the expected warning can only come from
    // the size.
    std::ofstream(dir + "huge") << std::string(UserConfig::kMaxBytes + 1, '#');
    std::ofstream(dir + "good") << "lang = ja\n";
    // A missing file is the normal state of a player without settings and gives no warning.
    const struct Case {
        const char* file;
        size_t warnings;
        const char* lang;
    } cases[] = {{"missing", 0, ""}, {"folder", 1, ""}, {"fifo", 1, ""}, {"huge", 1, ""}, {"good", 0, "ja"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProgramOptions o;
        std::vector<std::string> warnings;
        UserConfig::Load(dir + c.file, o, warnings);
        EXPECT_EQ(warnings.size(), c.warnings);
        EXPECT_EQ(o.lang, c.lang);
    }
    fs::remove_all(dir);
}

TEST(UserConfigTest, ThePathFollowsXdgConfigHomeThenHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copies are needed because setenv may invalidate the pointers getenv returned; afterwards
    // those serve only to tell set from unset.
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    const struct Case {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        const char* path;
    } cases[] = {
        {"/cfg", "/home/p", "/cfg/loopburst/loopburst.conf"},
        {nullptr, "/home/p", "/home/p/.config/loopburst/loopburst.conf"},
        {"relative", "/home/p", "/home/p/.config/loopburst/loopburst.conf"},  // XDG wants absolute paths
        {"", "", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        // A failed EXPECT lets the loop run on, so the restoring lines below are still reached.
        EXPECT_EQ(UserConfig::Path(), c.path);
    }
    // A variable that was unset at the start is removed again, not left behind as an empty string.
    oldXdg ? setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    oldHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}
}  // namespace
