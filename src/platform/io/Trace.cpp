#include "platform/io/Trace.h"

#include <vector>

#include "platform/io/OutputFile.h"
#include "platform/io/TraceLine.h"

namespace {
OutputFile g_out;
// Doubles as the on switch: Open sets it only after the file opened.
OutputFile* g_file = nullptr;  // &g_out while a trace file is open
bool g_capture = false;
std::vector<std::string> g_lines;
}  // namespace

bool Trace::Open(const std::string& path) {
    Close();
    if (!g_out.Open(path)) return false;
    g_file = &g_out;
    return true;
}

bool Trace::Close() {
    // With nothing open, this reports the last file's outcome, so a second Close repeats the first
    // one's answer.
    if (!g_file) return g_out.ok();
    g_file = nullptr;
    return g_out.Close();
}

void Trace::Flush() {
    if (g_file) g_file->Flush();
}

bool Trace::ok() { return !g_file || g_out.ok(); }
const std::string& Trace::error() { return g_out.error(); }
bool Trace::readerGone() { return g_file && g_out.readerGone(); }

bool Trace::enabled() { return g_file != nullptr || g_capture; }

void Trace::Write(const std::string& event, const nlohmann::ordered_json& fields) {
    if (!enabled()) return;
    TraceLine line(event);
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line.AddJson(k, v);
}

void Trace::WriteLine(std::string_view line) {
    if (g_file) {
        g_file->Write(line);
        g_file->Write("\n");
    }
    if (g_capture) g_lines.emplace_back(line);
}

void Trace::SetCapture(bool on) {
    g_capture = on;
    // Turning capture off also drops the lines kept so far.
    if (!on) g_lines.clear();
}

const std::vector<std::string>& Trace::captured() { return g_lines; }
