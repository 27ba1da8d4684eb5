#pragma once
// The online client's tests: a clean engine and data folder, and a loopback server that speaks the score
// API's first version just enough to hand out accounts and tickets and to take rounds, and that can be
// told to be down, to answer 500, garbage or slowly. It counts what it received, so a test can see that a
// round arrived exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "online/OnlineService.h"
#include "platform/app/Application.h"
#include "platform/net/HttpClient.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "support/TinyHttpServer.h"

class ScoreApiDouble {
public:
    enum class Mode { Up, Down, Fail, Garbage, Slow, BoardsFail };

    TinyAnswer Answer(const TinyRequest& r) {
        std::lock_guard lock(_mutex);
        ++paths[r.method + " " + r.path.substr(0, r.path.find('?'))];
        TinyAnswer a;
        switch (_mode) {
            case Mode::Down:
                a.silent = true;
                return a;
            case Mode::Fail:
                a.status = 500;
                a.body = "{\"error\":\"internal\"}";
                return a;
            case Mode::Garbage:
                if (r.path != "/v1/health") {
                    a.body = "{\"status\": acc\xff\xfe";
                    return a;
                }
                break;
            case Mode::Slow:
                a.delayMs = 600;
                break;
            case Mode::BoardsFail:
                if (r.path.rfind("/v1/boards/", 0) == 0) {
                    a.status = 500;
                    return a;
                }
                break;
            case Mode::Up:
                break;
        }
        if (r.path == "/v1/health") {
            a.body = "{\"status\":\"ok\"}";
        } else if (r.method == "POST" && r.path == "/v1/players") {
            ++_players;
            a.status = 201;
            a.body = "{\"player\":\"p" + std::to_string(_players) + "\",\"token\":\"t" +
                     std::to_string(_players) + "\"}";
        } else if (r.method == "PUT" && r.path == "/v1/players/me") {
            names[r.headers.count("authorization") ? r.headers.at("authorization") : ""] = r.body;
        } else if (r.method == "POST" && r.path == "/v1/tickets") {
            ++_tickets;
            const bool daily = r.body.find("daily") != std::string::npos;
            a.status = 201;
            a.body = "{\"ticket\":\"k" + std::to_string(_tickets) +
                     "\",\"seed\":" + std::to_string(1000 + _tickets) + ",\"board\":\"" +
                     (daily ? "daily:2027-01-04" : "all") + "\",\"expires\":0}";
        } else if (r.path.rfind("/v1/boards/", 0) == 0 && r.path.find("/top?") != std::string::npos) {
            // Twelve rows a page, two pages: enough to page through.
            const bool second = r.path.find("after=") != std::string::npos;
            std::string rows;
            for (int i = 1; i <= (second ? 12 : 50); ++i) {
                const int rank = (second ? 50 : 0) + i;
                rows += std::string(rows.empty() ? "" : ",") + "{\"rank\":" + std::to_string(rank) +
                        ",\"player\":\"q" + std::to_string(rank) + "\",\"name\":\"N" + std::to_string(rank) +
                        "\",\"score\":" + std::to_string(10000 - rank) +
                        ",\"round\":" + std::to_string(rank) + "}";
            }
            a.body = "{\"entries\":[" + rows + "],\"next\":" + (second ? "null" : "\"c50\"") + "}";
        } else if (r.path.rfind("/v1/boards/", 0) == 0 && r.path.find("/around/me") != std::string::npos) {
            a.body = R"({"entries":[{"rank":7,"player":"q7","name":"N7","score":9993,"round":7},)"
                     R"({"rank":8,"player":"p1","name":"Kumi","score":9992,"round":8}]})";
        } else if (r.method == "GET" && r.path.rfind("/v1/rounds/", 0) == 0 && r.path.size() > 4 &&
                   r.path.compare(r.path.size() - 4, 4, "/log") == 0) {
            if (log.empty()) a.status = 404;
            a.body = log;
        } else if (r.method == "DELETE" && r.path == "/v1/players/me") {
            a.status = 204;
        } else if (r.method == "POST" && r.path == "/v1/rounds") {
            const auto at = r.body.find("\"ticket\":\"");
            const std::string ticket = r.body.substr(at + 10, r.body.find('"', at + 10) - at - 10);
            const int times = ++received[ticket];
            a.body = "{\"round\":" + std::to_string(100 + static_cast<int>(received.size())) +
                     ",\"status\":\"accepted\",\"score\":42,\"rank\":" + std::to_string(times) + "}";
        } else {
            a.status = 404;
        }
        return a;
    }
    void SetMode(Mode m) {
        std::lock_guard lock(_mutex);
        _mode = m;
    }
    std::map<std::string, std::string> Names() {
        std::lock_guard lock(_mutex);
        return names;
    }
    std::map<std::string, int> Paths() {
        std::lock_guard lock(_mutex);
        return paths;
    }
    std::map<std::string, int> Received() {
        std::lock_guard lock(_mutex);
        return received;
    }

    std::map<std::string, int> received;  // rounds by ticket
    std::map<std::string, std::string> names;
    std::map<std::string, int> paths;  // requests by method and path
    std::string log;                   // the round log every replay is given

private:
    std::mutex _mutex;
    Mode _mode = Mode::Up;
    int _players = 0;
    int _tickets = 0;
};

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::Reset(true);
        _dir = std::filesystem::path(::testing::TempDir()) /
               ("online-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        Application::SetPersistentDataPath(_dir.string() + "/");
        HttpClient::SetTimeoutCap(400);
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::Reset(true);
        HttpClient::Shutdown();
        HttpClient::SetTimeoutCap(0);
        OnlineService::ResetConfiguration();
        Application::ResetPersistentDataPath();
        std::filesystem::remove_all(_dir);
    }

    // One run of the game: the service as start-up makes it.
    OnlineService* StartRun(bool consent = true) {
        OnlineService::Configure(server.url(""), consent, false);
        return GameObject::Create("OnlineService")->AddComponent<OnlineService>();
    }
    // The run ends: the service goes with whatever was in flight.
    void EndRun(OnlineService* service) {
        GameObject::Destroy(service->gameObject());
        Engine::Frame(1.0f / 60.0f);
    }
    // Frames until `done` or `seconds` of wall time; returns the longest frame in seconds.
    double Frames(const std::function<bool()>& done, double seconds = 5.0) {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        double longest = 0.0;
        while (!done() && Clock::now() < end) {
            const auto t0 = Clock::now();
            Engine::Frame(1.0f / 60.0f);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return longest;
    }

    ScoreApiDouble api;
    TinyHttpServer server{[this](const TinyRequest& r) { return api.Answer(r); }};
    std::filesystem::path _dir;
};
