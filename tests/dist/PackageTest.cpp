// The game as a packager meets it: the desktop entry and metainfo validate, the manual page renders,
// the installed program is stripped and names no build folder, an installed copy without its files
// says so, the .deb passes lintian and hardening-check, names the libraries it opens late at versions
// that have what it calls, plays the same round as the build tree, and a second build elsewhere without
// the test tools installs the same program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/io/ProgramOptions.h"
#include "program/Subprocess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
bool Have(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this run's own: two suites running side by side must not build into one folder.
        dir = MakeTempDir(std::string("lb_package_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
        ASSERT_FALSE(dir.empty());
        dir += "/";
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    // Runs a command with its output in `dir`/NAME.txt; the exit status.
    int Run(const std::vector<std::string>& args, const std::string& name, double seconds = 600.0) {
        return sub::Run(args, dir + name + ".txt", seconds);
    }
    std::string Output(const std::string& name) const { return sub::Read(dir + name + ".txt"); }
    // `cmake --install --strip` of the build tree this test belongs to.
    std::string InstallStripped(const std::string& prefix) {
        EXPECT_EQ(
            Run({LB_CMAKE_COMMAND, "--install", LB_BINARY_DIR, "--prefix", prefix, "--strip"}, "install"), 0)
            << Output("install");
        return prefix + "/games/loopburst";
    }
    // The .deb cpack makes of the build tree, in `dir`/pack; "" (with a failure) when there is none.
    std::string MakeDeb() {
        EXPECT_EQ(Run({LB_CPACK_COMMAND, "-G", "DEB", "--config",
                       std::string(LB_BINARY_DIR) + "/CPackConfig.cmake", "-B", dir + "pack"},
                      "cpack"),
                  0)
            << Output("cpack");
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir + "pack", ec))
            if (e.path().extension() == ".deb") return e.path().string();
        ADD_FAILURE() << "cpack made no .deb: " << Output("cpack");
        return "";
    }
    // The score of the bot's first round, played headless from `program` with a data folder of its own.
    int BotScore(const std::string& program, const std::string& name) {
        const std::string trace = dir + name + ".jsonl";
        int code = Run({program, "--headless", "--bot", "--scene", "Game", "--seed", "7", "--data-dir",
                        dir + name + "-data", "--trace", trace},
                       name, 300.0);
        EXPECT_EQ(code, 0) << Output(name);
        for (const auto& line : sub::Lines(trace)) {
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_object() && e.value("event", "") == "result") return e.value("score", -1);
        }
        ADD_FAILURE() << name << ": no result in the trace";
        return -1;
    }
    std::string dir;
};

TEST_F(PackageTest, DesktopEntryAndMetainfoValidateAndMatchTheGame) {
    const std::string dist = std::string(LB_SOURCE_DIR) + "/dist/";
    const std::string metainfo = dist + LB_APP_ID + ".metainfo.xml";
    const struct Case {
        const char* tool;
        std::vector<std::string> args;
    } cases[] = {
        {"appstreamcli", {"appstreamcli", "validate", "--no-net", "--strict", metainfo}},
        {"desktop-file-validate", {"desktop-file-validate", dist + LB_APP_ID + ".desktop"}},
    };
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        if (!Have(c.tool)) continue;  // scripts/deps --test installs both
        ++ran;
        EXPECT_EQ(Run(c.args, c.tool), 0) << Output(c.tool);
        EXPECT_EQ(Output(c.tool).find("W:"), std::string::npos) << Output(c.tool);
    }

    // The newest release is this version, and every screenshot is one kept in docs/screenshots.
    const std::string xml = sub::Read(metainfo);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(xml, m, std::regex(R"re(<release version="([^"]+)")re")));
    EXPECT_EQ(m[1].str(), Application::version()) << "a new version needs its <release> in the metainfo";
    int shots = 0;
    const std::regex image(R"(<image[^>]*>[^<]*/screenshots/([^<]+)</image>)");
    for (std::sregex_iterator it(xml.begin(), xml.end(), image), end; it != end; ++it, ++shots)
        EXPECT_TRUE(fs::exists(std::string(LB_SOURCE_DIR) + "/docs/screenshots/" + (*it)[1].str()))
            << (*it)[1];
    EXPECT_GE(shots, 1);
    if (ran < 2) GTEST_SKIP() << "a validator is not installed";
}

TEST_F(PackageTest, TheManualPageRendersAndNamesEveryOptionOfHelp) {
    if (!Have("man")) GTEST_SKIP() << "man is not installed";
    setenv("MANWIDTH", "80", 1);
    ASSERT_EQ(Run({"man", "--warnings", "-l", LB_MAN_PAGE}, "man"), 0) << Output("man");
    const std::string page = Output("man");
    EXPECT_EQ(page.find("warning"), std::string::npos) << page;
    for (const auto& line : sub::Lines(dir + "man.txt")) {  // characters, not bytes: man may write UTF-8
        const auto columns =
            std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LE(columns, 80) << line;
    }
    for (const char* word : {"FRAME press NAME", "FRAME release NAME", "pad_start", "pad_right"})
        EXPECT_NE(page.find(word), std::string::npos) << word;
    EXPECT_NE(page.find("LoopBurst " + Application::version()), std::string::npos);
    for (const char* section :
         {"SYNOPSIS", "OPTIONS", "INPUT FILES", "CONFIGURATION", "EXIT STATUS", "FILES"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    // Every option of --help is an item of its own: on a line of its own start, after the indent.
    const std::string usage = ProgramOptions::Usage();
    int options = 0;
    const std::regex option(R"(\n  (--[a-z-]+))");
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it, ++options)
        EXPECT_TRUE(std::regex_search(page, std::regex("\n +" + (*it)[1].str() + "( |\n)"))) << (*it)[1];
    EXPECT_GE(options, 20);

    ASSERT_EQ(Run({LB_PROGRAM, "--version"}, "version"), 0);
    EXPECT_EQ(Output("version"), "loopburst " + Application::version() + "\n");
}

TEST_F(PackageTest, TheInstalledProgramIsStrippedAndNamesNoBuildFolder) {
    const std::string program = InstallStripped(dir + "prefix");
    const std::string bytes = sub::Read(program);
    ASSERT_GT(bytes.size(), 100000u);
    for (const std::string& folder : {std::string(LB_SOURCE_DIR), std::string(LB_BINARY_DIR)})
        EXPECT_EQ(bytes.find(folder), std::string::npos) << folder;
    for (const char* section : {".debug_info", ".symtab"})
        EXPECT_EQ(bytes.find(section), std::string::npos) << section;

    // Without its share/games/loopburst the copy says where it looked, instead of reaching for a build tree.
    fs::rename(dir + "prefix/share/games/loopburst", dir + "prefix/share/games/moved");
    EXPECT_EQ(Run({program, "--headless", "--frames", "5", "--data-dir", dir + "data"}, "run"), 1)
        << Output("run");
    EXPECT_NE(
        Output("run").find("cannot find the game's files; looked in " + dir + "prefix/share/games/loopburst"),
        std::string::npos)
        << Output("run");
}

TEST_F(PackageTest, TheDebPassesLintianAndIsHardened) {
    if (!Have("dpkg-deb") || !Have("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps is missing";
    if (!Have("lintian") || !Have("hardening-check")) GTEST_SKIP() << "lintian or hardening-check is missing";
    const std::string deb = MakeDeb();
    ASSERT_FALSE(deb.empty());
    // Errors and warnings fail; what lintian only notes (I:) is left to read in the output.
    EXPECT_EQ(Run({"lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", deb}, "lintian"), 0)
        << Output("lintian");
    EXPECT_FALSE(std::regex_search(Output("lintian"), std::regex("(^|\n)[EW]: "))) << Output("lintian");

    ASSERT_EQ(Run({"dpkg-deb", "-x", deb, dir + "root"}, "unpack"), 0) << Output("unpack");
    // Control-flow marks are left out: Debian 12's C start files carry none, so no program there has them.
    EXPECT_EQ(Run({"hardening-check", "--nocfprotection", dir + "root/usr/games/loopburst"}, "hardening"), 0)
        << Output("hardening");
    for (const char* found : {"Stack protected: yes", "Fortify Source functions: yes",
                              "Read-only relocations: yes", "Immediate binding: yes"})
        EXPECT_NE(Output("hardening").find(found), std::string::npos) << found << "\n" << Output("hardening");
}

// The libraries opened at their first use are no NEEDED entries, so dpkg-shlibdeps cannot see them: the
// Depends the package names by hand must be at least the version that brought every function called.
TEST_F(PackageTest, TheLibrariesOpenedLateAreDependedOnAtVersionsThatHaveEveryCall) {
    if (!Have("dpkg-deb") || !Have("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps is missing";
    const std::string deb = MakeDeb();
    ASSERT_FALSE(deb.empty());
    ASSERT_EQ(Run({"dpkg-deb", "--field", deb, "Depends"}, "depends"), 0);
    std::map<std::string, std::string> depends;  // package -> the version after ">="
    const std::string field = Output("depends");
    const std::regex versioned(R"(([a-z0-9.+-]+) \(>= ([^)]+)\))");
    for (std::sregex_iterator it(field.begin(), field.end(), versioned), end; it != end; ++it)
        depends[(*it)[1].str()] = (*it)[2].str();

    const std::string calls =
        sub::Read(std::string(LB_SOURCE_DIR) + "/src/platform/render/DrawLibraryCalls.cpp");
    ASSERT_FALSE(calls.empty());
    const struct Library {
        const char* package;
        const char* prefix;  // of the names the game calls in it (types share it, but have no symbol)
    } libraries[] = {
        {"libsdl2-ttf-2.0-0", "TTF_"}, {"libsdl2-image-2.0-0", "IMG_"}, {"libfontconfig1", "Fc"}};
    for (const Library& library : libraries) {
        SCOPED_TRACE(library.package);
        ASSERT_TRUE(depends.count(library.package)) << "no versioned Depends in " << field;
        if (Run({"dpkg-query", "--control-path", library.package, "symbols"}, "symbols-path") != 0)
            continue;  // not installed from a Debian package here
        std::string path = Output("symbols-path");
        path.erase(path.find_last_not_of("\n") + 1);
        const std::string symbols = sub::Read(path);
        int found = 0;
        const std::regex name(std::string("\\b(") + library.prefix + "[A-Za-z0-9_]+)\\b");
        std::vector<std::string> seen;
        for (std::sregex_iterator it(calls.begin(), calls.end(), name), end; it != end; ++it) {
            const std::string fn = (*it)[1].str();
            if (std::find(seen.begin(), seen.end(), fn) != seen.end()) continue;
            seen.push_back(fn);
            std::smatch m;
            if (!std::regex_search(symbols, m, std::regex("\n " + fn + "@[A-Za-z0-9_.]+ ([^ \n]+)")))
                continue;
            ++found;
            const std::string needed = m[1].str(), named = depends[library.package];
            EXPECT_EQ(Run({"dpkg", "--compare-versions", named, "ge", needed}, "compare"), 0)
                << fn << " needs " << library.package << " " << needed << ", the package names " << named;
        }
        EXPECT_GE(found, 2) << "the calls were not found in " << path;
    }
}

TEST_F(PackageTest, TheDebPlaysTheSameRoundAsTheBuildTree) {
    if (!Have("dpkg-deb") || !Have("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps is missing";
    const std::string deb = MakeDeb();
    ASSERT_FALSE(deb.empty());

    ASSERT_EQ(Run({"dpkg-deb", "--field", deb, "Package", "Section", "Depends"}, "fields"), 0);
    const std::string fields = Output("fields");
    EXPECT_NE(fields.find("Package: loopburst\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("Section: games\n"), std::string::npos) << fields;
    for (const char* dep : {"fonts-dejavu-core", "fonts-vlgothic", "libsdl2-2.0-0", "libopenal1",
                            "libvorbisfile3", "libsdl2-ttf-2.0-0", "libsdl2-image-2.0-0", "libfontconfig1"})
        EXPECT_NE(fields.find(dep), std::string::npos) << dep << " in " << fields;

    ASSERT_EQ(Run({"dpkg-deb", "-x", deb, dir + "root"}, "unpack"), 0) << Output("unpack");
    for (const std::string& file : std::vector<std::string>{
             "usr/games/loopburst", "usr/share/games/loopburst/settings.json",
             "usr/share/games/loopburst/alsoft.conf", "usr/share/games/loopburst/Audio/BGM/00_Title.ogg",
             "usr/share/games/loopburst/Audio/BGM/01_Game.ogg",
             "usr/share/applications/" + std::string(LB_APP_ID) + ".desktop",
             "usr/share/metainfo/" + std::string(LB_APP_ID) + ".metainfo.xml",
             "usr/share/man/man6/loopburst.6.gz", "usr/share/doc/loopburst/copyright",
             "usr/share/doc/loopburst/changelog.gz"})
        EXPECT_TRUE(fs::exists(dir + "root/" + file)) << file;
    // The music travels compressed only: its waves are nine tenths of what the build tree holds.
    for (const auto& e : fs::directory_iterator(dir + "root/usr/share/games/loopburst/Audio/BGM"))
        EXPECT_EQ(e.path().extension(), ".ogg") << e.path();
    const int packed = BotScore(dir + "root/usr/games/loopburst", "packed");
    EXPECT_GT(packed, 0) << "the bot scored nothing";
    EXPECT_EQ(packed, BotScore(LB_PROGRAM, "built"));
}

TEST_F(PackageTest, ASecondBuildElsewhereWithoutTheTestToolsInstallsTheSameProgram) {
    // The sources the game needs, copied to another folder (no tests/, no bench/, no fuzz/), built in
    // yet another one with GoogleTest and Google Benchmark out of reach.
    const std::string src = dir + "elsewhere-src", build = dir + "elsewhere-build";
    fs::create_directories(src);
    for (const auto& e : fs::directory_iterator(LB_SOURCE_DIR)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("build", 0) == 0 || name == ".git" || name == "tests" || name == "bench" ||
            name == "fuzz" || name == "out" || e.path() == fs::path(LB_BINARY_DIR))
            continue;
        fs::copy(e.path(), src + "/" + name, fs::copy_options::recursive);
    }
    ASSERT_EQ(Run({LB_CMAKE_COMMAND, "-S", src, "-B", build, "-G", LB_CMAKE_GENERATOR,
                   "-DCMAKE_BUILD_TYPE=" LB_BUILD_TYPE, "-DCMAKE_CXX_COMPILER=" LB_CXX_COMPILER,
                   "-DCMAKE_CXX_FLAGS=" LB_CXX_FLAGS, "-DBUILD_TESTING=OFF",
                   "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"},
                  "configure"),
              0)
        << Output("configure");
    ASSERT_EQ(Run({LB_CMAKE_COMMAND, "--build", build}, "build", 1700.0), 0) << Output("build");
    ASSERT_EQ(
        Run({LB_CMAKE_COMMAND, "--install", build, "--prefix", dir + "other", "--strip"}, "install-other"), 0)
        << Output("install-other");

    const std::string ours = sub::Read(InstallStripped(dir + "ours"));
    const std::string theirs = sub::Read(dir + "other/games/loopburst");
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "the two builds differ";
    for (const std::string& folder : {src, build})
        EXPECT_EQ(theirs.find(folder), std::string::npos) << folder;
}
}  // namespace
