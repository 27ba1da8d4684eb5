#pragma once
// The run's trace: JSON Lines, one object per event, each with the frame number first. Off unless a file
// was opened; callers check Trace::enabled() before building an event so play allocates nothing.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

class Trace {
public:
    static bool Open(const std::string& path);
    // True when every line since Open reached the file.
    static bool Close();
    // False once a write to the file failed (a full disk); error() says why. Lines after that are lost,
    // so the run should end.
    static bool ok();
    static const std::string& error();
    // The failure was a reader that went away (a closed pipe), not a full disk.
    static bool readerGone();
    static bool enabled();
    // Hands what was written to the file now (the window flushes once a frame, so a watcher can follow).
    static void Flush();
    // Writes {"frame": N, "event": name, ...fields}. Lines written every frame use TraceLine instead, which
    // builds the same text without a JSON value.
    static void Write(const std::string& event,
                      const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    // Writes one whole line (without its newline); TraceLine builds them.
    static void WriteLine(std::string_view line);
    // Every line written so far is also kept here when capture is on (tests).
    static void SetCapture(bool on);
    static const std::vector<std::string>& captured();
};
