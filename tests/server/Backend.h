#pragma once
// The stores the server's tests run against: the same tests for each. PostgreSQL and Redis are
// started by the tests themselves; when one cannot start, the tests that need it are skipped with the
// reason printed loudly (CI installs both, so there they run).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
