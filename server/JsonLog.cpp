#include "server/JsonLog.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "server/BoardId.h"

namespace lbserver {

void JsonLog::Info(const std::string& event, nlohmann::json fields) {
    Write("info", event, std::move(fields));
}
void JsonLog::Warn(const std::string& event, nlohmann::json fields) {
    Write("warn", event, std::move(fields));
}
void JsonLog::Error(const std::string& event, nlohmann::json fields) {
    Write("error", event, std::move(fields));
}

void JsonLog::Write(const char* level, const std::string& event, nlohmann::json fields) {
    static std::mutex mutex;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    nlohmann::ordered_json line;
    std::string time = BoardId::Iso8601(ms / 1000);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", int(ms % 1000));
    time.replace(time.size() - 1, 1, millis);
    line["time"] = time;
    line["level"] = level;
    line["event"] = event;
    if (fields.is_object())
        for (auto& [key, value] : fields.items()) line[key] = value;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace lbserver
