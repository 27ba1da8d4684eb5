#pragma once
// What a test needs of its backend, started in SetUp; `skip` holds why it cannot run.
#include <iostream>
#include <memory>
#include <string>

#include "Backend.h"
#include "PostgresCluster.h"
#include "RedisInstance.h"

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
