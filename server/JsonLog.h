#pragma once
// The server's log: one JSON object a line on standard error ({"time","level","event",...}), so that
// journald, a collector or jq read it as it is. Lines are written whole under a lock.
#include <nlohmann/json.hpp>
#include <string>

namespace lbserver {

class JsonLog {
public:
    static void Info(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    static void Warn(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    static void Error(const std::string& event, nlohmann::json fields = nlohmann::json::object());

private:
    static void Write(const char* level, const std::string& event, nlohmann::json fields);
};

}  // namespace lbserver
