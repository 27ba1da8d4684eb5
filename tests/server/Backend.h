#pragma once
// The stores the server's tests run against: the same tests for each. PostgreSQL and Redis are
// started by the tests themselves; when one cannot start, the tests that need it are skipped with the
// reason printed loudly (CI installs both, so there they run).
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "PostgresCluster.h"
#include "RedisInstance.h"

struct Backend {
    std::string name;
    bool postgres = false;
    bool redis = false;

    static std::vector<Backend> All() {
        return {{"sqlite", false, false},
                {"postgresql", true, false},
                {"postgresql_redis", true, true},
                {"sqlite_redis", false, true}};
    }
    static std::vector<Backend> WithPostgres() {
        return Only([](const Backend& b) { return b.postgres; });
    }
    static std::vector<Backend> WithRedis() {
        return Only([](const Backend& b) { return b.redis; });
    }
    template <typename Keep>
    static std::vector<Backend> Only(Keep keep) {
        std::vector<Backend> out;
        for (const auto& b : All())
            if (keep(b)) out.push_back(b);
        return out;
    }
    static std::string Name(const testing::TestParamInfo<Backend>& info) { return info.param.name; }
    friend void PrintTo(const Backend& b, std::ostream* out) { *out << b.name; }
};

// What a test needs of its backend, started in SetUp; `skip` holds why it cannot run.
class BackendServices {
public:
    explicit BackendServices(const Backend& b) {
        if (b.postgres) {
            auto& pg = PostgresCluster::Shared();
            if (!pg.Ready()) {
                Skip("PostgreSQL: " + pg.Why());
                return;
            }
            databaseUrl = pg.NewDatabase();
        }
        if (b.redis) {
            redis = std::make_unique<RedisInstance>();
            if (!redis->Ready()) {
                Skip("Redis: " + redis->Why());
                return;
            }
        }
    }
    std::string skip;
    std::string databaseUrl;
    std::unique_ptr<RedisInstance> redis;

private:
    void Skip(const std::string& why) {
        skip = why;
        std::cerr << "\n*** SKIPPING: " << why << " ***\n\n";
    }
};
