#pragma once
// The trace as a test captured it, parsed line by line.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/io/Trace.h"

// The captured lines so far, optionally only those of one event.
inline std::vector<nlohmann::json> TraceLines(const std::string& event = "") {
    std::vector<nlohmann::json> out;
    for (const std::string& line : Trace::captured()) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (event.empty() || j["event"] == event) out.push_back(std::move(j));
    }
    return out;
}

// Drops what was captured and goes on capturing.
inline void ClearTrace() {
    Trace::SetCapture(false);
    Trace::SetCapture(true);
}
