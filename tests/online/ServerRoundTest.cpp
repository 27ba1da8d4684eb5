// The game against the project's own score server, started here on a loopback port with SQLite in a
// temporary folder: a bot round played with --server lands on the board with its score; rounds played
// while the server is down are queued and sent, each once, by the next run; a round fetched back from the
// server replays to the same result lines.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/net/HttpClient.h"
#include "program/Subprocess.h"

#ifndef LB_SERVER_PROGRAM
#define LB_SERVER_PROGRAM ""
#endif

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::optional<HttpResponse> Get(const std::string& url) {
    std::optional<HttpResponse> got;
    HttpRequest r;
    r.url = url;
    HttpClient::Send(r, [&](const HttpResponse& a) { got = a; });
    for (int i = 0; i < 2000 && !got; ++i) {
        HttpClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
}

class ServerRoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // LB_SERVER_PROGRAM in the environment names a server built elsewhere.
        if (const char* other = std::getenv("LB_SERVER_PROGRAM")) program = other;
        if (program.empty() || !fs::exists(program))
            GTEST_SKIP()
                << "\n\n  *** loopburst-server is not built in this tree: the game-against-server tests "
                   "are SKIPPED ***\n";
        dir = fs::path(::testing::TempDir()) /
              ("server-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "game");
        fs::create_directories(dir / "server");
        port = FreePort();
        url = "http://127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override {
        StopServer();
        HttpClient::Shutdown();
        fs::remove_all(dir);
    }
    void StartServer() {
        server = sub::Spawn({program, "--listen", "127.0.0.1:" + std::to_string(port), "--data",
                             (dir / "server").string(), "--rate-address", "off", "--rate-token", "off"},
                            (dir / "server.log").string());
        for (int i = 0; i < 500; ++i) {
            if (auto r = Get(url + "/v1/health"); r && r->ok()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the server did not start: " << sub::Read((dir / "server.log").string());
    }
    void StopServer() {
        if (server <= 0) return;
        kill(server, SIGTERM);
        sub::Wait(server, 20.0);
        server = 0;
    }
    // One headless bot round; returns the trace's lines.
    std::vector<json> PlayRound(int seed, const std::vector<std::string>& more = {}) {
        const std::string trace = (dir / ("trace-" + std::to_string(seed) + ".jsonl")).string();
        std::vector<std::string> args = {
            LB_PROGRAM, "--headless", "--bot", "--seed",     std::to_string(seed),    "--scene",
            "Game",     "--server",   url,     "--data-dir", (dir / "game").string(), "--trace",
            trace};
        args.insert(args.end(), more.begin(), more.end());
        EXPECT_EQ(sub::Run(args, (dir / "run.log").string(), 120.0), 0)
            << sub::Read((dir / "run.log").string());
        std::vector<json> lines;
        for (const std::string& l : sub::Lines(trace)) lines.push_back(json::parse(l, nullptr, false));
        return lines;
    }
    static std::vector<json> Online(const std::vector<json>& trace, const std::string& what) {
        std::vector<json> out;
        for (const json& j : trace)
            if (j.is_object() && j.value("event", "") == "online" && j.value("what", "") == what)
                out.push_back(j);
        return out;
    }
    static int ResultScore(const std::vector<json>& trace) {
        for (const json& j : trace)
            if (j.is_object() && j.value("event", "") == "result") return j.value("score", -1);
        return -1;
    }
    json Board(const std::string& board) {
        auto r = Get(url + "/v1/boards/" + board + "/top?limit=50");
        if (!r || !r->ok()) return json::object();
        return json::parse(r->body, nullptr, false);
    }

    std::string program = LB_SERVER_PROGRAM;
    fs::path dir;
    int port = 0;
    std::string url;
    pid_t server = 0;
};

TEST_F(ServerRoundTest, ABotRoundIsOnTheBoardWithItsScoreAndReplaysTheSame) {
    StartServer();
    const auto trace = PlayRound(5);
    const int score = ResultScore(trace);
    ASSERT_GT(score, 0);
    const auto sent = Online(trace, "sent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("status", ""), "accepted");
    EXPECT_EQ(sent[0].value("score", -1), score);
    const json all = Board("all");
    ASSERT_TRUE(all.contains("entries") && all["entries"].size() == 1) << all.dump();
    EXPECT_EQ(all["entries"][0].value("score", -1), score);
    // The daily challenge: the day's board, with the score of its own result line.
    const auto dailyTrace = PlayRound(6, {"--daily"});
    const auto dailySent = Online(dailyTrace, "sent");
    ASSERT_EQ(dailySent.size(), 1u);
    EXPECT_EQ(dailySent[0].value("status", ""), "accepted");
    auto today = Get(url + "/v1/boards/daily");
    ASSERT_TRUE(today && today->ok());
    const std::string dailyBoard = json::parse(today->body, nullptr, false).value("board", "");
    const json daily = Board(dailyBoard);
    ASSERT_TRUE(daily.contains("entries") && daily["entries"].size() == 1) << daily.dump();
    EXPECT_EQ(daily["entries"][0].value("score", -1), ResultScore(dailyTrace));

    // The round's log as the server keeps it, played back: the same result.
    const int64_t round = sent[0].value("round", 0);
    auto log = Get(url + "/v1/rounds/" + std::to_string(round) + "/log");
    ASSERT_TRUE(log && log->ok());
    const std::string file = (dir / "fetched.log").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << log->body;
    }
    const std::string verify = (dir / "verify.out").string();
    ASSERT_EQ(sub::Run({LB_PROGRAM, "--verify", file}, verify), 0) << sub::Read(verify);
    const json outcome = json::parse(sub::Read(verify), nullptr, false);
    EXPECT_EQ(outcome.value("score", -1), score);
    // Watched again in the game: the same boards and the same reports, line for line.
    const std::string replayTrace = (dir / "replayed.jsonl").string();
    fs::create_directories(dir / "watch");
    ASSERT_EQ(sub::Run({LB_PROGRAM, "--headless", "--scene", "Game", "--replay", file, "--data-dir",
                        (dir / "watch").string(), "--trace", replayTrace, "--frames",
                        std::to_string(trace.back().value("frame", 0))},
                       (dir / "run.log").string()),
              0);
    auto boardAndReports = [](const std::vector<json>& lines) {
        std::vector<json> out;
        for (const json& j : lines)
            if (j.is_object() && (j.value("event", "") == "board" || j.value("event", "") == "report"))
                out.push_back(j);
        return out;
    };
    std::vector<json> replayed;
    for (const std::string& l : sub::Lines(replayTrace)) replayed.push_back(json::parse(l, nullptr, false));
    const auto played = boardAndReports(trace), watched = boardAndReports(replayed);
    ASSERT_GT(played.size(), 100u);
    ASSERT_EQ(played.size(), watched.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], watched[i]) << "first difference at " << i;
}

TEST_F(ServerRoundTest, RoundsPlayedWhileTheServerIsDownAreSentOnceEachByTheNextRun) {
    StartServer();
    PlayRound(1);  // makes the account and fetches tickets ahead
    StopServer();
    std::vector<int> scores;
    for (int seed : {2, 3, 4}) {
        const auto trace = PlayRound(seed);
        ASSERT_EQ(Online(trace, "queued").size(), 1u) << seed;
        EXPECT_TRUE(Online(trace, "sent").empty());
        scores.push_back(ResultScore(trace));
    }
    StartServer();
    // A short run of the title alone sends what is queued.
    const std::string trace = (dir / "send.jsonl").string();
    ASSERT_EQ(sub::Run({LB_PROGRAM, "--headless", "--frames", "5", "--server", url, "--data-dir",
                        (dir / "game").string(), "--trace", trace},
                       (dir / "run.log").string()),
              0);
    std::vector<json> lines;
    for (const std::string& l : sub::Lines(trace)) lines.push_back(json::parse(l, nullptr, false));
    const auto sent = Online(lines, "sent");
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].value("status", ""), "accepted");
        EXPECT_EQ(sent[i].value("score", -1), scores[i]);
    }
    // Each once: a further run has nothing left to send, and the server holds four rounds.
    ASSERT_EQ(sub::Run({LB_PROGRAM, "--headless", "--frames", "5", "--server", url, "--data-dir",
                        (dir / "game").string(), "--trace", trace},
                       (dir / "run.log").string()),
              0);
    lines.clear();
    for (const std::string& l : sub::Lines(trace)) lines.push_back(json::parse(l, nullptr, false));
    EXPECT_TRUE(Online(lines, "sent").empty());
    auto fifth = Get(url + "/v1/rounds/5");
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->status, 404);
    for (int id = 1; id <= 4; ++id) {
        auto r = Get(url + "/v1/rounds/" + std::to_string(id));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << id;
    }
}
}  // namespace
