#pragma once
// A loopburst-server of the test's own on each backend, with a secret file the test can read (to sign
// tickets the server did not issue), and helpers for the API's usual steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BackendServices.h"
#include "HttpClient.h"
#include "ServerProcess.h"
#include "server/SecretFile.h"
#include "support/TempDir.h"

class ServerFixture : public testing::TestWithParam<Backend> {
protected:
    struct Account {
        std::string id, token;
    };

    void SetUp() override {
        services = std::make_unique<BackendServices>(GetParam());
        if (!services->skip.empty()) GTEST_SKIP() << services->skip;
        dir = MakeTempDir("lb-server-");
        secret = lbserver::SecretFile::LoadOrCreate(dir + "/secret");
    }
    void TearDown() override {
        servers.clear();
        if (!dir.empty()) RemoveTempDir(dir);
    }

    // The options that put a server on this test's backend.
    std::vector<std::string> StoreOptions() const {
        std::vector<std::string> o;
        if (secretFile) o = {"--secret-file", dir + "/secret"};
        if (GetParam().postgres)
            o.insert(o.end(), {"--database", services->databaseUrl});
        else
            o.insert(o.end(), {"--data", dir + "/data"});
        if (GetParam().redis) o.insert(o.end(), {"--rank-cache", services->redis->Url()});
        return o;
    }
    // A server (one more copy when called again), limits relaxed unless `extra` says otherwise.
    ServerProcess& StartServer(std::vector<std::string> extra = {}) {
        auto o = StoreOptions();
        std::vector<std::string> base = {"--rate-address",   "off",  "--rate-token",   "off",
                                         "--header-timeout", "1000", "--body-timeout", "1000"};
        o.insert(o.end(), base.begin(), base.end());
        o.insert(o.end(), extra.begin(), extra.end());
        servers.push_back(std::make_unique<ServerProcess>());
        auto& s = *servers.back();
        std::string work = dir + "/copy" + std::to_string(servers.size());
        std::filesystem::create_directories(work);
        EXPECT_TRUE(s.Start(work, o)) << s.Log();
        clients.push_back(std::make_unique<HttpClient>(s.Port()));
        return s;
    }
    HttpClient& Client(std::size_t copy = 0) { return *clients.at(copy); }

    Account NewPlayer(const std::string& name = "", std::size_t copy = 0) {
        auto a = Client(copy).Post("/v1/players", nlohmann::json::object());
        EXPECT_EQ(a.status, 201) << a.body;
        Account acc{a.json.value("player", ""), a.json.value("token", "")};
        if (!name.empty()) {
            auto r = Client(copy).Call(boost::beast::http::verb::put, "/v1/players/me",
                                       nlohmann::json{{"name", name}}.dump(), acc.token);
            EXPECT_EQ(r.status, 200) << r.body;
        }
        return acc;
    }
    nlohmann::json Ticket(const Account& who, const std::string& board = "all", std::size_t copy = 0) {
        auto a = Client(copy).Post("/v1/tickets", nlohmann::json{{"board", board}}, who.token);
        EXPECT_EQ(a.status, 201) << a.body;
        return a.json;
    }

    std::unique_ptr<BackendServices> services;
    bool secretFile = true;  // false: the server keeps its secret where its store says
    std::string dir, secret;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<std::unique_ptr<HttpClient>> clients;
};
