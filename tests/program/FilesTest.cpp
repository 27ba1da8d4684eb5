// The one reader and the data-file writers on their own: what they refuse, and what is left on disk
// when they fail; the settings loader; the data folder without a usable HOME.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/RecordBook.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Settings.h"
#include "platform/io/Trace.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Exercises file reading, settings loading, record saving and data folder lookup against real
// files, pipes and folders on disk. SetUp makes a temporary folder and starts log capture, so a
// test can provoke a failure and then check the return value, the bytes left on disk and the
// captured warnings together. Log capture, settings, the file size limit and the environment
// variables belong to the whole process, so what a test changes there is put back before the next
// one runs.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("lb_files_");
        // A fatal failure here skips the test body; with an empty dir, paths such as dir +
        // "/small" would point at the root folder.
        ASSERT_FALSE(dir.empty());
        Log::SetCapture(true);
    }
    void TearDown() override {
        Log::SetCapture(false);
        RemoveTempDir(dir);
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the code under test opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened also reads as "", so callers that need real content check
        // for empty first.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
};

TEST_F(FilesTest, TheReaderTakesRegularFilesOnlyAndNeverWaits) {
    Write(dir + "/small", "hello");
    // One byte over the limit of 100 passed to ReadAll below.
    Write(dir + "/big", std::string(101, 'x'));
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    fs::create_directory(dir + "/folder");
    fs::create_symlink(dir + "/small", dir + "/link");
    const struct {
        std::string path;
        Files::ReadResult result;
        const char* why;
    } cases[] = {
        {dir + "/small", Files::ReadResult::Ok, ""},
        {dir + "/link", Files::ReadResult::Ok, ""},
        {dir + "/missing", Files::ReadResult::Missing, "no such file"},
        {dir + "/small/below", Files::ReadResult::Missing, "no such file"},
        {dir + "/big", Files::ReadResult::Failed, "larger than 100 bytes"},
        {dir + "/fifo", Files::ReadResult::Failed, "a pipe, not a file"},
        {dir + "/folder", Files::ReadResult::Failed, "a folder, not a file"},
        {"/dev/zero", Files::ReadResult::Failed, "a device, not a file"},
    };
    // out starts as "stale" to prove that a refused read clears it, while why must stay empty on
    // success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out = "stale", why;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Files::ReadAll(c.path, 100, out, &why), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(out, c.result == Files::ReadResult::Ok ? "hello" : "");
        EXPECT_EQ(why, c.result == Files::ReadResult::Ok ? "" : c.why);
    }
}

// A settings file that cannot be read is a warning and the defaults, never an exception.
TEST_F(FilesTest, BrokenSettingsGiveTheDefaultsAndAWarning) {
    // Cut off after the colon, so it does not parse; list.json does parse but is an array, and
    // both must give the same warning.
    Write(dir + "/garbage.json", "{\"LeaderboardId\": ");
    Write(dir + "/list.json", "[1, 2]");
    Write(dir + "/good.json", "{\"LeaderboardId\": \"board\", \"Volume\": 0.5, \"Nested\": {\"a\": [1]}}");
    fs::create_directory(dir + "/folder.json");
    ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0644), 0);
    const struct {
        const char* file;
        const char* warning;  // "" for none
    } cases[] = {
        {"/folder.json", "a folder, not a file; using the defaults"},
        {"/fifo.json", "a pipe, not a file; using the defaults"},
        {"/missing.json", "no such file; using the defaults"},
        {"/garbage.json", "not a JSON object"},
        {"/list.json", "not a JSON object"},
        {"/good.json", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Capture has to start empty for each case, since the check below expects exactly one
        // warning.
        Log::SetCapture(true);
        Settings::Reset();
        ASSERT_NO_THROW(Settings::LoadFile(dir + c.file));
        const bool good = c.warning[0] == '\0';
        EXPECT_EQ(Settings::Get("LeaderboardId", "default"), good ? "board" : "default");
        EXPECT_EQ(Settings::GetFloat("Volume", 1.0f), good ? 0.5f : 1.0f);
        if (good) {
            EXPECT_TRUE(Log::captured().empty());
        } else {
            ASSERT_EQ(Log::captured().size(), 1u);
            EXPECT_NE(Log::captured()[0].find(c.warning), std::string::npos) << Log::captured()[0];
        }
    }
    // good.json was loaded last; its values must not reach later tests.
    Settings::Reset();
}

// The records file is replaced whole or not at all: a full disk leaves the previous book intact with one
// warning and "written": false in the trace; a pipe at its path neither freezes the reader nor stops the
// next round from writing a real file (the pipe is moved aside).
TEST_F(FilesTest, RecordsAreReplacedWholeOrNotAtAll) {
    Application::SetPersistentDataPath(dir);
    Trace::SetCapture(true);
    RecordBook book;
    book.Reset();
    book.AddRound(RoundRecord{100, 1, 1, 0});
    const std::string first = Read(RecordBook::Path());
    ASSERT_FALSE(first.empty());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = first.size() - 10;  // the next book does not fit
    setrlimit(RLIMIT_FSIZE, &small);
    book.AddRound(RoundRecord{123456789, 2, 3, 4});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(Read(RecordBook::Path()), first) << "the previous book stays whole";

    fs::remove(RecordBook::Path());
    ASSERT_EQ(mkfifo(RecordBook::Path().c_str(), 0644), 0);
    auto start = std::chrono::steady_clock::now();
    RecordBook fromPipe;
    fromPipe.Load();
    EXPECT_EQ(fromPipe.Count(), 0) << "a pipe is no records file";
    book.AddRound(RoundRecord{7, 3, 1, 0});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    EXPECT_TRUE(fs::is_regular_file(RecordBook::Path()));
    EXPECT_TRUE(fs::is_fifo(RecordBook::Path() + ".rejected-1")) << "the pipe is kept aside";
    ASSERT_EQ(Log::captured().size(), 2u);
    EXPECT_NE(Log::captured()[0].find("the round was not added to the records"), std::string::npos)
        << Log::captured()[0];
    EXPECT_NE(Log::captured()[1].find("rejected (a pipe, not a file)"), std::string::npos)
        << Log::captured()[1];
    std::vector<std::string> written;
    for (const std::string& line : Trace::captured())
        if (line.find("\"event\":\"records\"") != std::string::npos)
            written.push_back(line.find("\"written\":true") != std::string::npos ? "yes" : "no");
    EXPECT_EQ(written, (std::vector<std::string>{"yes", "no", "yes"}));
    Trace::SetCapture(false);
}

// With HOME unset or empty the data folder comes from the password database, never the current folder
// or "/"; the folder is the same one SDL would pick from a proper HOME; an empty or relative
// XDG_DATA_HOME is ignored.
TEST_F(FilesTest, TheDataFolderWithoutAUsableHome) {
    const char* oldHome = std::getenv("HOME");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = oldHome ? oldHome : "", savedXdg = oldXdg ? oldXdg : "";
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", dir.c_str(), 1);
    Application::ResetPersistentDataPath();
    const std::string withHome = Application::persistentDataPath();
    EXPECT_EQ(withHome, dir + "/.local/share/tirvane/LoopBurst/");
    // An XDG_DATA_HOME that is empty or relative is ignored, as the XDG rules say: never "/" or the
    // current folder.
    for (const char* xdg : {"", "relative/data"}) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + xdg);
        setenv("XDG_DATA_HOME", xdg, 1);
        Application::ResetPersistentDataPath();
        EXPECT_EQ(Application::persistentDataPath(), withHome);
        EXPECT_EQ(Application::playerDataPath(), withHome);
    }
    EXPECT_FALSE(fs::exists("relative/data"));
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    Application::ResetPersistentDataPath();
    EXPECT_EQ(Application::persistentDataPath(), dir + "/xdg/tirvane/LoopBurst/");
    EXPECT_TRUE(fs::is_directory(dir + "/xdg/tirvane/LoopBurst/"));
    unsetenv("XDG_DATA_HOME");

    std::string expected;
    if (struct passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/' && pw->pw_dir[1])
        expected = std::string(pw->pw_dir) + "/.local/share/tirvane/LoopBurst/";
    const bool existed = !expected.empty() && fs::exists(expected);
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home ? home : "(unset)");
        if (home)
            setenv("HOME", home, 1);
        else
            unsetenv("HOME");
        Application::ResetPersistentDataPath();
        const std::string path = Application::persistentDataPath();
        if (expected.empty()) {
            EXPECT_EQ(path, "");
            EXPECT_NE(Application::persistentDataPathError().find("--data-dir"), std::string::npos);
        } else {
            EXPECT_EQ(path, expected);
        }
    }
    if (!existed && !expected.empty()) fs::remove_all(expected);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    Application::ResetPersistentDataPath();
}

}  // namespace
