// The HTTP layer against a real server on the loopback: what it hands back for good and bad answers, that
// it never holds up the caller while a server is slow or silent, and the retry schedule.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/net/Backoff.h"
#include "platform/net/HttpClient.h"
#include "support/TinyHttpServer.h"

namespace {
using Clock = std::chrono::steady_clock;

TinyAnswer Route(const TinyRequest& r) {
    TinyAnswer a;
    if (r.path == "/echo") {
        const auto it = r.headers.find("authorization");
        a.body = r.method + " " + r.body + " " + (it == r.headers.end() ? "-" : it->second);
    } else if (r.path == "/fail") {
        a.status = 500;
        a.body = "{\"error\":\"boom\"}";
    } else if (r.path == "/busy") {
        a.status = 429;
        a.headers.emplace_back("Retry-After", "7");
    } else if (r.path == "/garbage") {
        a.raw = "this is not HTTP\r\n\r\n\x01\x02";
    } else if (r.path == "/silent") {
        a.silent = true;
    } else if (r.path == "/huge") {
        a.body.assign(HttpClient::MaxResponseBytes + 10, 'x');
    } else if (r.path == "/held") {
        a.holdUntilOpen = true;
        a.body = "late";
    } else if (r.path == "/slow") {
        a.delayMs = 3000;
    } else {
        a.status = 404;
    }
    return a;
}

// Polls like a frame loop until `done` or the time runs out; returns the longest single Poll.
double PollUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    double longest = 0.0;
    while (!done() && Clock::now() < end) {
        const auto t0 = Clock::now();
        HttpClient::Poll();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return longest;
}

std::optional<HttpResponse> Fetch(HttpRequest request) {
    std::optional<HttpResponse> got;
    HttpClient::Send(std::move(request), [&](const HttpResponse& r) { got = r; });
    PollUntil([&] { return got.has_value(); });
    return got;
}

class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override { HttpClient::Shutdown(); }
    TinyHttpServer server{&Route};
};

TEST_F(HttpClientTest, AnswersComeBackAsTheServerGaveThem) {
    struct Case {
        const char* path;
        int timeoutMs;
        int status;        // expected; 0: no answer
        const char* body;  // expected body, or null to skip
    };
    const Case cases[] = {
        {"/fail", 0, 500, "{\"error\":\"boom\"}"},  // an error status keeps its body
        {"/nothing-here", 0, 404, ""},
        {"/garbage", 0, 0, ""},  // not HTTP: no answer, nothing passed on as a body
        {"/silent", 0, 0, ""},   // closed without a word
        {"/huge", 0, 0, ""},     // past the bound: cut off, never held whole
        {"/slow", 300, 0, ""},   // past its own time limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest r;
        r.url = server.url(c.path);
        r.timeoutMs = c.timeoutMs;
        const auto got = Fetch(r);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, c.status);
        if (c.body) {
            EXPECT_EQ(got->body, c.body);
        }
        if (c.status == 0) {
            EXPECT_FALSE(got->error.empty());
        }
        EXPECT_FALSE(got->ok());
    }
}

TEST_F(HttpClientTest, MethodsBodiesAndHeadersReachTheServer) {
    const char* methods[] = {"GET", "POST", "PUT", "DELETE"};
    for (const char* method : methods) {
        SCOPED_TRACE(method);
        HttpRequest r;
        r.method = method;
        r.url = server.url("/echo");
        if (std::string(method) != "GET") r.body = "{\"n\":1}";
        r.headers.emplace_back("Authorization", "Bearer abc");
        const auto got = Fetch(r);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
        EXPECT_TRUE(got->ok());
        EXPECT_EQ(got->body, std::string(method) + " " + r.body + " Bearer abc");
    }
    HttpRequest busy;
    busy.url = server.url("/busy");
    const auto got = Fetch(busy);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 429);
    EXPECT_DOUBLE_EQ(got->retryAfter, 7.0);
}

// The caller goes on while the server holds its answer back: Send and every Poll return with the answer
// still outstanding, however long the server takes, and it arrives in a Poll once given.
TEST_F(HttpClientTest, AServerThatHoldsItsAnswerNeverHoldsUpTheCaller) {
    std::optional<HttpResponse> got;
    HttpRequest r;
    r.url = server.url("/held");
    const auto t0 = Clock::now();
    HttpClient::Send(r, [&](const HttpResponse& a) { got = a; });
    const double sendSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Frames go on while the request is under way.
    const double longest = PollUntil([&] { return server.requests() == 1; });
    for (int frame = 0; frame < 30; ++frame) HttpClient::Poll();
    EXPECT_FALSE(got.has_value());
    EXPECT_EQ(HttpClient::Pending(), 1);
    server.Open();
    PollUntil([&] { return got.has_value(); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "late");
    EXPECT_EQ(HttpClient::Pending(), 0);
    std::printf("[ budget ] Send took %.3f ms, the longest Poll %.3f ms while the server held its answer\n",
                sendSeconds * 1000.0, longest * 1000.0);
    if (sendSeconds > 0.005 || longest > 0.005)
        std::printf("[ WARNING ] the network calls took more than 5 ms of a frame\n");
}

TEST_F(HttpClientTest, CancelledAndRefusedRequests) {
    // A cancelled request never calls back, even when its answer comes.
    bool called = false;
    HttpRequest held;
    held.url = server.url("/held");
    const uint64_t id = HttpClient::Send(held, [&](const HttpResponse&) { called = true; });
    PollUntil([&] { return server.requests() == 1; });
    HttpClient::Cancel(id);
    server.Open();
    EXPECT_EQ(HttpClient::Pending(), 0);
    for (int i = 0; i < 50; ++i) {
        HttpClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(called);

    // What cannot be sent answers in the next Poll with a reason, never at once inside Send.
    const char* bad[] = {"file:///etc/passwd", "not a url", "", "http://127.0.0.1:1/closed"};
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        std::optional<HttpResponse> got;
        HttpRequest r;
        r.url = url;
        HttpClient::Send(r, [&](const HttpResponse& a) { got = a; });
        EXPECT_FALSE(got.has_value());
        PollUntil([&] { return got.has_value(); });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 0);
        EXPECT_FALSE(got->error.empty());
    }
}

TEST_F(HttpClientTest, TooManyAtOnceAreRefusedNotQueuedForever) {
    int answered = 0, refused = 0;
    HttpRequest r;
    r.url = server.url("/held");
    for (int i = 0; i < HttpClient::MaxInFlight + 4; ++i)
        HttpClient::Send(r, [&](const HttpResponse& a) {
            ++answered;
            if (a.status == 0) ++refused;
        });
    HttpClient::Poll();
    EXPECT_EQ(refused, 4);
    server.Open();
    PollUntil([&] { return answered == HttpClient::MaxInFlight + 4; });
    EXPECT_EQ(answered - refused, HttpClient::MaxInFlight);
}

TEST(BackoffTest, WaitsDoubleUpToTheCapAndStartOverOnSuccess) {
    const struct {
        int failures;
        double delay;
    } table[] = {{0, 0.0}, {1, 2.0}, {2, 4.0}, {3, 8.0}, {8, 256.0}, {9, 300.0}, {40, 300.0}};
    for (const auto& row : table)
        EXPECT_DOUBLE_EQ(Backoff::BaseDelay(row.failures), row.delay) << row.failures;

    Backoff b;
    EXPECT_TRUE(b.Ready(0.0));
    for (int i = 1; i <= 12; ++i) {
        const double now = 1000.0 * i;
        b.Failed(now);
        const double wait = b.NextTry() - now;
        EXPECT_GE(wait, Backoff::BaseDelay(i) * 0.75);
        EXPECT_LE(wait, Backoff::BaseDelay(i) * 1.25);
        EXPECT_FALSE(b.Ready(now + wait * 0.5));
        EXPECT_TRUE(b.Ready(now + wait));
    }
    b.Succeeded();
    EXPECT_EQ(b.Failures(), 0);
    EXPECT_TRUE(b.Ready(0.0));
    // A server's Retry-After is waited out even when it is longer than the schedule's.
    b.Failed(10.0, 120.0);
    EXPECT_GE(b.NextTry(), 130.0);
}
}  // namespace
