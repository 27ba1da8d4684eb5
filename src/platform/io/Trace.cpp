#include "platform/io/Trace.h"

#include <cstdio>
#include <vector>

#include "platform/time/Time.h"

namespace {
FILE* g_file = nullptr;
bool g_capture = false;
std::vector<std::string> g_lines;
}  // namespace

bool Trace::Open(const std::string& path) {
    Close();
    g_file = std::fopen(path.c_str(), "w");
    return g_file != nullptr;
}

void Trace::Close() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

void Trace::Flush() {
    if (g_file) std::fflush(g_file);
}

bool Trace::enabled() { return g_file != nullptr || g_capture; }

void Trace::Write(const std::string& event, const nlohmann::ordered_json& fields) {
    if (!enabled()) return;
    nlohmann::ordered_json j;
    j["frame"] = Time::frameCount();
    j["event"] = event;
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) j[k] = v;
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (g_file) {
        std::fputs(line.c_str(), g_file);
        std::fputc('\n', g_file);
    }
    if (g_capture) g_lines.push_back(std::move(line));
}

void Trace::SetCapture(bool on) {
    g_capture = on;
    if (!on) g_lines.clear();
}

const std::vector<std::string>& Trace::captured() { return g_lines; }
