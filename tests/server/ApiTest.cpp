// The API over HTTP against the real program on each backend: players and names, tokens, tickets,
// boards' reads, and the hostile requests (bodies, headers, JSON, rates, connection floods).
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "RawConnection.h"
#include "ServerFixture.h"
#include "server/BoardId.h"
#include "server/TicketSigner.h"

using namespace lbserver;
using boost::beast::http::verb;
using nlohmann::json;

namespace {

class ApiTest : public ServerFixture {};

TEST_P(ApiTest, PlayersGetNamesThatAreCheckedAndNormalised) {
    StartServer();
    EXPECT_EQ(Client().Get("/v1/health").json, json({{"status", "ok"}}));
    auto me = NewPlayer();
    EXPECT_EQ(me.id.size(), 32u);
    EXPECT_GE(me.token.size(), 40u);
    struct Case {
        std::string name;
        int status;
        std::string stored;  // when accepted
    };
    const std::vector<Case> cases = {
        {"Mika", 200, "Mika"},
        {"ミカ・ループ", 200, "ミカ・ループ"},
        {"Cafe\xcc\x81", 200, "Caf\xc3\xa9"},  // e + combining acute, stored as é
        {"sixteen chars ok", 200, "sixteen chars ok"},
        {"'; DROP TABLE p", 200, "'; DROP TABLE p"},
        {"seventeen chars !", 400, ""},
        {"", 400, ""},
        {"bell\x07", 400, ""},
        {"tab\there", 400, ""},
        {"\xe2\x80\xae"
         "evil",
         400, ""},  // right-to-left override
        {"a\xe2\x81\xa6"
         "b",
         400, ""},                           // left-to-right isolate
        {"zero\xe2\x80\x8bwidth", 400, ""},  // zero-width space
        {" padded", 400, ""},
        {"TheAdmin", 400, ""},
        {"LoopBurst", 400, ""},
    };
    for (const auto& c : cases) {
        auto a = Client().Call(verb::put, "/v1/players/me", json{{"name", c.name}}.dump(), me.token);
        EXPECT_EQ(a.status, c.status) << c.name << ": " << a.body;
        if (c.status == 200) {
            EXPECT_EQ(a.json.value("name", ""), c.stored);
            EXPECT_EQ(Client().Get("/v1/players/me", me.token).json.value("name", ""), c.stored);
        } else {
            EXPECT_FALSE(a.json.value("error", "").empty()) << c.name;
        }
    }
    // Not UTF-8 at all: the JSON itself is refused.
    auto broken = Client().Call(verb::put, "/v1/players/me", "{\"name\":\"\xff\xfe\"}", me.token);
    EXPECT_EQ(broken.status, 400);
}

TEST_P(ApiTest, TokensMissingMalformedUnknownOrRevokedAreRefused) {
    StartServer();
    auto gone = NewPlayer("Gone");
    auto deleted = Client().Call(verb::delete_, "/v1/players/me", "", gone.token);
    EXPECT_EQ(deleted.status, 200);
    struct Case {
        std::string authorization;
        const char* why;
    };
    const std::vector<Case> cases = {{"", "missing"},
                                     {"Basic dXNlcjpwYXNz", "not a bearer token"},
                                     {"Bearer ", "empty"},
                                     {"Bearer nobody-has-this-token", "unknown"},
                                     {"Bearer " + gone.token, "revoked by deleting the account"}};
    const std::vector<std::pair<verb, std::string>> routes = {{verb::get, "/v1/players/me"},
                                                              {verb::post, "/v1/tickets"},
                                                              {verb::post, "/v1/rounds"},
                                                              {verb::get, "/v1/boards/all/around/me"}};
    for (const auto& c : cases)
        for (const auto& [method, path] : routes) {
            RawConnection raw(servers[0]->Port());
            std::string header = c.authorization.empty() ? "" : "Authorization: " + c.authorization + "\r\n";
            raw.Send(std::string(method == verb::get ? "GET " : "POST ") + path + " HTTP/1.1\r\nHost: x\r\n" +
                     header + "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
            std::string answer = raw.ReadAll(3000);
            EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 401") << c.why << " " << path << ": " << answer;
            EXPECT_NE(answer.find("WWW-Authenticate: Bearer"), std::string::npos);
        }
}

TEST_P(ApiTest, TicketsAreSignedSeededAndBoundToTheirPlayer) {
    StartServer();
    auto a = NewPlayer("A"), b = NewPlayer("B");
    auto dailyA = Ticket(a, "daily"), dailyB = Ticket(b, "daily");
    std::string today = BoardId::DailyAt(std::time(nullptr)).Name();
    EXPECT_EQ(dailyA["board"], today);
    EXPECT_EQ(dailyA["seed"], dailyB["seed"]) << "one daily seed for everyone";
    EXPECT_EQ(dailyA["seed"], TicketSigner(secret).DailySeed(today)) << "derived from the secret";
    EXPECT_GT(dailyA["expires"].get<int64_t>(), std::time(nullptr));
    auto all1 = Ticket(a), all2 = Ticket(a);
    EXPECT_EQ(all1["board"], "all");
    EXPECT_NE(all1["seed"], all2["seed"]);
    EXPECT_EQ(Client().Post("/v1/tickets", json{{"board", "weekly"}}, a.token).status, 400);

    // A ticket the server never issued, one tampered with, one of another player's, one expired.
    TicketSigner signer(secret);
    TicketSigner::Ticket expired{"00ff", a.id, "all", 7, 1000, 2000};
    std::string tampered = all1["ticket"].get<std::string>();
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    struct Case {
        std::string ticket;
        std::string token;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {TicketSigner("another secret").Sign(expired), a.token, "bad ticket signature"},
        {tampered, a.token, "bad ticket signature"},
        {"t1.garbage.garbage", a.token, "bad ticket signature"},
        {"'; DELETE FROM rounds; --", a.token, "bad ticket signature"},
        {all1["ticket"], b.token, "the ticket is another player's"},
        {signer.Sign(expired), a.token, "the ticket has expired"},
    };
    for (const auto& c : cases) {
        auto r = Client().Post(
            "/v1/rounds",
            json{{"ticket", c.ticket}, {"log", "AAAA"}, {"score", 1}, {"bestCombo", 0}, {"bombs", 0}},
            c.token);
        EXPECT_EQ(r.status, 403) << c.ticket << ": " << r.body;
        EXPECT_EQ(r.json.value("status", ""), "rejected");
        EXPECT_EQ(r.json.value("reason", ""), c.reason);
    }
}

TEST_P(ApiTest, MalformedBodiesAreRefusedAndTheServerCarriesOn) {
    StartServer();
    auto a = NewPlayer("A");
    std::string ticket = Ticket(a)["ticket"];
    std::string deep(200, '[');
    deep += std::string(200, ']');
    struct Case {
        std::string body;
        int status;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"{\"ticket\":", 400, "broken JSON"},
        {"{\"ticket\":\"\xc3\x28\"}", 400, "broken UTF-8"},
        {"[1,2,3]", 400, "not an object"},
        {"{\"a\":" + deep + "}", 400, "nested too deeply"},
        {json{{"ticket", ticket}, {"log", "AAAA"}, {"score", "12"}, {"bestCombo", 0}, {"bombs", 0}}.dump(),
         400, "a score that is a string"},
        {json{{"ticket", ticket}, {"log", "AAAA"}, {"score", -5}, {"bestCombo", 0}, {"bombs", 0}}.dump(), 400,
         "a negative score"},
        {json{{"ticket", ticket}, {"log", "AAAA"}, {"score", 1e300}, {"bestCombo", 0}, {"bombs", 0}}.dump(),
         400, "a score past any integer"},
        {json{{"ticket", ticket}, {"log", "not base64!"}, {"score", 1}, {"bestCombo", 0}, {"bombs", 0}}
             .dump(),
         400, "a log that is not Base64"},
        {json{{"ticket", 5}, {"log", "AAAA"}, {"score", 1}, {"bestCombo", 0}, {"bombs", 0}}.dump(), 400,
         "a ticket that is a number"},
    };
    for (const auto& c : cases) {
        auto r = Client().Call(verb::post, "/v1/rounds", c.body, a.token);
        EXPECT_EQ(r.status, c.status) << c.why << ": " << r.body;
    }
    // SQL metacharacters in paths and parameters read as text, never as SQL.
    EXPECT_EQ(Client().Post("/v1/tickets", json{{"board", "all'; DROP TABLE rounds; --"}}, a.token).status,
              400);
    EXPECT_EQ(Client().Get("/v1/boards/all'%20OR%201=1--/top").status, 404);
    EXPECT_EQ(Client().Get("/v1/boards/all/top?limit=1;DROP").status, 400);
    EXPECT_EQ(Client().Get("/v1/boards/all/top?after=%27--").status, 400);
    EXPECT_EQ(Client().Get("/v1/rounds/1%20OR%201=1").status, 404);
    EXPECT_EQ(Client().Get("/v1/health").status, 200);
    EXPECT_EQ(Client().Get("/v1/players/me", a.token).json.value("name", ""), "A");
}

TEST_P(ApiTest, LargeBodiesSlowHeadersAndConnectionFloodsAreCutOff) {
    StartServer({"--max-connections", "8"});
    auto port = servers[0]->Port();
    // 10 MB announced: refused before it is read.
    {
        RawConnection raw(port);
        raw.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 10485760\r\n\r\n");
        std::string answer = raw.ReadAll(3000);
        EXPECT_NE(answer.find("413"), std::string::npos) << answer;
    }
    // 10 MB sent chunked, with no length to refuse up front: cut off at the limit.
    {
        RawConnection raw(port);
        raw.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
        std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
        int sent = 0;
        while (sent < 10 && raw.Send(chunk)) ++sent;
        std::string answer = raw.ReadAll(3000);
        EXPECT_TRUE(answer.find("413") != std::string::npos || sent < 10) << answer.substr(0, 200);
    }
    // A header one byte at a time: the connection is closed at the header deadline (1 s here).
    {
        RawConnection raw(port);
        const std::string request = "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(60, 'a');
        auto started = std::chrono::steady_clock::now();
        bool cut = false;
        for (char c : request) {
            if (!raw.Send(std::string(1, c))) {
                cut = true;
                break;
            }
            raw.ReadAll(50);
            if (raw.Closed()) {
                cut = true;
                break;
            }
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE(cut) << "a header trickled for " << seconds << " s was never cut off";
        EXPECT_LT(seconds, 2.9);
    }
    // More connections than the cap: the extra ones get 503 at once, the others still work.
    {
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<RawConnection>(port));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RawConnection extra(port);
        std::string answer = extra.ReadAll(2000);
        EXPECT_NE(answer.find("503"), std::string::npos) << answer;
        held.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(HttpClient(port).Get("/v1/health").status, 200);
}

TEST_P(ApiTest, AClientThatAsksBeforeSendingItsBodyIsToldToGoOn) {
    StartServer({"--allow-origin", "https://play.example"});
    auto a = NewPlayer("A");
    const std::string body = json{{"name", "Asker"}}.dump();
    RawConnection raw(servers[0]->Port());
    raw.Send("PUT /v1/players/me HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + a.token +
             "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    // libcurl waits a second for this before sending the body anyway.
    EXPECT_EQ(raw.ReadAll(500).rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u);
    raw.Send(body);
    std::string answer = raw.ReadAll(500);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: https://play.example"), std::string::npos) << answer;
    // A page on another origin asks first whether it may call.
    RawConnection preflight(servers[0]->Port());
    preflight.Send(
        "OPTIONS /v1/rounds HTTP/1.1\r\nHost: x\r\nOrigin: https://play.example\r\n"
        "Access-Control-Request-Method: POST\r\nConnection: close\r\n\r\n");
    answer = preflight.ReadAll(2000);
    EXPECT_EQ(answer.rfind("HTTP/1.1 204", 0), 0u) << answer;
    EXPECT_NE(answer.find("Access-Control-Allow-Headers: Authorization, Content-Type"), std::string::npos);
}

TEST_P(ApiTest, TenThousandRequestsFromOneTokenMeet429) {
    StartServer({"--rate-token", "20/50"});
    auto a = NewPlayer("A");
    int limited = 0, ok = 0;
    std::string retry;
    for (int i = 0; i < 10000; ++i) {
        auto r = Client().Get("/v1/players/me", a.token);
        if (r.status == 429) {
            ++limited;
            retry = r.retryAfter;
        } else if (r.status == 200) {
            ++ok;
        }
    }
    EXPECT_GE(limited, 9000);
    EXPECT_GE(ok, 50);
    EXPECT_GE(std::atoi(retry.c_str()), 1) << "429 says when to come back";
    // Another player is not held back by the first one's flood.
    auto b = NewPlayer("B");
    EXPECT_EQ(Client().Get("/v1/players/me", b.token).status, 200);
}

TEST_P(ApiTest, RequestsPerAddressAreLimitedToo) {
    StartServer({"--rate-address", "5/20"});
    int limited = 0;
    std::string retry;
    for (int i = 0; i < 100; ++i) {
        auto r = Client().Get("/v1/boards/all/top");
        if (r.status == 429) {
            ++limited;
            retry = r.retryAfter;
        }
    }
    EXPECT_GE(limited, 70);
    EXPECT_FALSE(retry.empty());
    EXPECT_EQ(Client().Get("/v1/health").status, 200) << "health checks are never limited";
}

TEST_P(ApiTest, BoardsReadsAndMetrics) {
    StartServer();
    auto daily = Client().Get("/v1/boards/daily").json;
    int64_t now = std::time(nullptr);
    EXPECT_EQ(daily["board"], BoardId::DailyAt(daily["now"]).Name());
    EXPECT_LE(daily["opens"].get<int64_t>(), now);
    EXPECT_EQ(daily["closes"].get<int64_t>() - daily["opens"].get<int64_t>(), 86400);
    EXPECT_NEAR(daily["now"].get<int64_t>(), now, 5);
    struct Case {
        std::string path;
        int status;
    };
    for (const Case& c : std::vector<Case>{{"/v1/boards/all/top", 200},
                                           {"/v1/boards/daily:2027-01-04/top?limit=100", 200},
                                           {"/v1/boards/weekly:2026-W53/top", 200},
                                           {"/v1/boards/weekly:2027-W53/top", 404},
                                           {"/v1/boards/daily:2027-02-29/top", 404},
                                           {"/v1/boards/monthly/top", 404},
                                           {"/v1/boards/all/top?limit=101", 400},
                                           {"/v1/boards/all/top?limit=0", 400},
                                           {"/v1/nothing", 404},
                                           {"/v1/rounds/999999", 404},
                                           {"/v1/rounds/999999/log", 404}}) {
        auto r = Client().Get(c.path);
        EXPECT_EQ(r.status, c.status) << c.path << ": " << r.body;
        EXPECT_EQ(r.contentType, "application/json") << c.path;
    }
    EXPECT_EQ(Client().Get("/v1/boards/all/top").json["entries"], json::array());
    EXPECT_EQ(Client().Call(verb::delete_, "/v1/health").status, 405);
    auto metrics = Client().Get("/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_NE(
        metrics.body.find("loopburst_http_requests_total{route=\"/v1/boards/{board}/top\",code=\"404\"}"),
        std::string::npos)
        << metrics.body;
    EXPECT_NE(metrics.body.find("# TYPE loopburst_http_request_seconds histogram"), std::string::npos);
}

TEST_P(ApiTest, SigtermDrainsOpenConnectionsAndExitsZero) {
    auto& server = StartServer();
    auto a = NewPlayer("A");
    RawConnection idle(server.Port());  // an idle keep-alive connection must not hold the exit up
    EXPECT_EQ(Client().Get("/v1/players/me", a.token).status, 200);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Stop(), 0) << server.Log();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5.0);
    EXPECT_NE(server.Log().find("\"event\":\"stopped\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, testing::ValuesIn(Backend::All()), Backend::Name);

// The embedded default: the data folder gets the database and a secret only its owner reads, and a
// ticket from before a restart is still good after it.
TEST(ServerData, SecretIsMadeAtFirstStartAndKept) {
    std::string dir = MakeTempDir("lb-server-");
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir, {"--data", dir + "/data"})) << server.Log();
    struct stat st {};
    ASSERT_EQ(stat((dir + "/data/secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    HttpClient client(server.Port());
    auto player = client.Post("/v1/players", json::object()).json;
    auto ticket = client.Post("/v1/tickets", json{{"board", "daily"}}, player["token"]).json;
    EXPECT_EQ(server.Stop(), 0);
    // A second server on the same folder while the first runs is refused.
    ASSERT_TRUE(server.Start(dir, {"--data", dir + "/data"})) << server.Log();
    ServerProcess second;
    EXPECT_FALSE(second.Start(dir + "/data", {"--data", dir + "/data"}));
    HttpClient again(server.Port());
    auto daily = again.Post("/v1/tickets", json{{"board", "daily"}}, player["token"]).json;
    EXPECT_EQ(daily["seed"], ticket["seed"]) << "the same secret after a restart";
    auto r = again.Post(
        "/v1/rounds",
        json{{"ticket", ticket["ticket"]}, {"log", "AAAA"}, {"score", 0}, {"bestCombo", 0}, {"bombs", 0}},
        player["token"]);
    EXPECT_NE(r.json.value("reason", ""), "bad ticket signature") << r.body;
    EXPECT_EQ(server.Stop(), 0);
    RemoveTempDir(dir);
}

}  // namespace
