// The server's own .deb: made by CPack from the build tree, named loopburst-server, holding the program
// and its service unit, and the packed program runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "program/Subprocess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(ServerPackage, TheDebHoldsTheServerAndItsUnitAndRuns) {
    if (access("/usr/bin/dpkg-deb", X_OK) != 0) GTEST_SKIP() << "dpkg-deb is missing";
    std::string dir = MakeTempDir("lb-server-deb-");
    ASSERT_EQ(sub::Run({LB_CPACK_COMMAND, "--config", std::string(LB_BINARY_DIR) + "/CPackServerConfig.cmake",
                        "-B", dir + "/pack"},
                       dir + "/cpack.out", 240),
              0)
        << sub::Read(dir + "/cpack.out");
    std::string deb;
    for (const auto& e : fs::directory_iterator(dir + "/pack"))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << sub::Read(dir + "/cpack.out");
    ASSERT_EQ(sub::Run({"dpkg-deb", "--field", deb, "Package", "Depends"}, dir + "/fields"), 0);
    const std::string fields = sub::Read(dir + "/fields");
    EXPECT_NE(fields.find("Package: loopburst-server\n"), std::string::npos) << fields;
    for (const char* dep : {"libpq5", "libsqlite3-0", "libhiredis"})
        EXPECT_NE(fields.find(dep), std::string::npos) << dep << " in " << fields;
    EXPECT_EQ(fields.find("libSDL2"), std::string::npos) << "the server links no SDL: " << fields;
    ASSERT_EQ(sub::Run({"dpkg-deb", "-x", deb, dir + "/root"}, dir + "/unpack"), 0);
    for (const char* file :
         {"usr/bin/loopburst-server", "usr/lib/systemd/system/loopburst-server.service",
          "usr/share/doc/loopburst-server/api.md", "usr/share/doc/loopburst-server/copyright"})
        EXPECT_TRUE(fs::exists(dir + "/root/" + file)) << file;
    EXPECT_FALSE(fs::exists(dir + "/root/usr/bin/loopburst")) << "the game is a package of its own";
    ASSERT_EQ(sub::Run({dir + "/root/usr/bin/loopburst-server", "--help"}, dir + "/help"), 0);
    EXPECT_NE(sub::Read(dir + "/help").find("--rank-cache"), std::string::npos);
    RemoveTempDir(dir);
}
