// scripts/serve-web (what ./play --web runs) against requests no browser sends: an address that is no
// path, an escape that is not UTF-8, a request node cannot parse. Each is a 400 and the server goes on;
// the sounds go out with their own type.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "Subprocess.h"
#include "support/TempDir.h"

namespace {

// One request written as it is, and the whole answer (the server closes the connection).
std::string Ask(int port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char chunk[4096];
        for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer;
}

std::string Get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

TEST(ServeWeb, BadRequestsAre400AndTheServerGoesOn) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    const std::string dir = MakeTempDir("lb_serve_");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/index.html") << "<p>page</p>";
    std::ofstream(dir + "/clip.ogg") << "OggS";
    const pid_t server = sub::Spawn(
        {"node", std::string(LB_SOURCE_DIR) + "/scripts/serve-web", dir, "--port", "0"}, dir + "/out.txt");
    int port = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port == 0 && std::chrono::steady_clock::now() < until) {
        std::smatch m;
        const std::string out = sub::Read(dir + "/out.txt");
        if (std::regex_search(out, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) port = std::stoi(m[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(port, 0) << sub::Read(dir + "/out.txt");
    const struct {
        std::string request;
        const char* status;
        const char* header;  // "" for none to look for
    } cases[] = {
        {Get("//"), "HTTP/1.1 400", ""},
        {Get("/%E0%A4%A"), "HTTP/1.1 400", ""},
        {Get("/%"), "HTTP/1.1 400", ""},
        {Get("/%00"), "HTTP/1.1 400", ""},
        {"NONSENSE\r\n\r\n", "HTTP/1.1 400", ""},
        {Get("/../../etc/passwd"), "HTTP/1.1 40", ""},
        {Get("/clip.ogg"), "HTTP/1.1 200", "Content-Type: audio/ogg"},
        {Get("/"), "HTTP/1.1 200", "Content-Type: text/html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, c.request.find('\r')));
        const std::string answer = Ask(port, c.request);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer;
        if (*c.header) {
            EXPECT_NE(answer.find(c.header), std::string::npos) << answer;
        }
        // Still there for the next one.
        EXPECT_EQ(Ask(port, Get("/")).rfind("HTTP/1.1 200", 0), 0u);
    }
    kill(server, SIGTERM);
    sub::Wait(server, 10.0);
    if (!::testing::Test::HasFailure()) RemoveTempDir(dir);
}

}  // namespace
