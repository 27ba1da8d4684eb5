#include "platform/io/Trace.h"

#include <cstdio>
#include <vector>

#include "platform/io/TraceLine.h"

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
    TraceLine line(event);
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line.AddJson(k, v);
}

void Trace::WriteLine(std::string_view line) {
    if (g_file) {
        std::fwrite(line.data(), 1, line.size(), g_file);
        std::fputc('\n', g_file);
    }
    if (g_capture) g_lines.emplace_back(line);
}

void Trace::SetCapture(bool on) {
    g_capture = on;
    if (!on) g_lines.clear();
}

const std::vector<std::string>& Trace::captured() { return g_lines; }
