/*
 * Builds one JSON object as text in a shared buffer and passes it to Trace::WriteLine on
 * destruction. The constructor writes the frame and event, each field or item then adds its comma,
 * key and value, and the destructor closes what is open. Whether tracing is on is read once, at
 * construction, so a line is built whole or not at all.
 */
#include "platform/io/TraceLine.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/io/Trace.h"
#include "platform/time/Time.h"

namespace {
// The line being built; it keeps its storage, so after the first few lines nothing is allocated.
std::string& Buffer() {
    static std::string buffer = [] {
        std::string b;
        b.reserve(4096);
        return b;
    }();
    return buffer;
}

template <typename Int>
void AppendInt(std::string& out, Int v) {
    // 24 characters are enough for any 64-bit integer; the longest, the lowest int64_t, takes 20.
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, end);
}
}  // namespace

TraceLine::TraceLine(std::string_view event) : _on(Trace::enabled()) {
    if (!_on) return;
    std::string& b = Buffer();
    b.clear();
    b += "{\"frame\":";
    AppendInt(b, static_cast<int64_t>(Time::frameCount()));
    b += ",\"event\":";
    PutString(event);
    // The frame and event are already in the object, so the first added field needs a comma.
    _first[0] = false;
}

TraceLine::~TraceLine() {
    if (!_on) return;
    while (_depth > 0) EndArray();  // a line is always whole
    Buffer() += '}';
    Trace::WriteLine(Buffer());
}

// Each nesting level has its own flag for whether an entry has been written. In [1,[2,3]] the
// inner array starts afresh, so 2 gets no comma, and the outer level's flag is unchanged when it
// closes.
void TraceLine::Separate() {
    if (!_first[_depth]) Buffer() += ',';
    _first[_depth] = false;
}

void TraceLine::Key(std::string_view key) {
    Separate();
    PutString(key);
    Buffer() += ':';
}

TraceLine& TraceLine::AddJson(std::string_view key, const nlohmann::ordered_json& value) {
    if (!_on) return *this;
    Key(key);
    Buffer() += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return *this;
}

TraceLine& TraceLine::BeginArray(std::string_view key) {
    if (!_on) return *this;
    Key(key);
    Buffer() += '[';
    if (_depth + 1 < MaxDepth) _first[++_depth] = true;
    return *this;
}

TraceLine& TraceLine::BeginArray() {
    if (!_on) return *this;
    Separate();
    Buffer() += '[';
    if (_depth + 1 < MaxDepth) _first[++_depth] = true;
    return *this;
}

TraceLine& TraceLine::EndArray() {
    // Depth 0 is the object itself, which only the destructor closes, so an extra EndArray does
    // nothing.
    if (!_on || _depth == 0) return *this;
    Buffer() += ']';
    --_depth;
    return *this;
}

void TraceLine::PutBool(bool v) { Buffer() += v ? "true" : "false"; }
void TraceLine::PutNull() { Buffer() += "null"; }
void TraceLine::PutInt(int64_t v) { AppendInt(Buffer(), v); }
void TraceLine::PutUnsigned(uint64_t v) { AppendInt(Buffer(), v); }

void TraceLine::PutFloat(double v) {
    // The JSON library's own shortest round-trip form ("1.0", "0.10000000149011612", "1e-05"), so a line
    // reads the same whichever way it was made.
    if (!std::isfinite(v)) return PutNull();
    char digits[64];
    // The end pointer gives the length; the digits are not null-terminated.
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, v);
    Buffer().append(digits, end);
}

void TraceLine::PutString(std::string_view s) {
    std::string& b = Buffer();
    // Scans before the opening quote is written, because dump adds its own quotes around the whole
    // text.
    for (unsigned char c : s)
        if (c >= 0x80) {
            // Anything beyond ASCII goes through the JSON library, which also mends broken UTF-8.
            b += nlohmann::ordered_json(std::string(s))
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
    b += '"';
    for (char ch : s) {
        switch (ch) {
            case '"':
                b += "\\\"";
                break;
            case '\\':
                b += "\\\\";
                break;
            case '\b':
                b += "\\b";
                break;
            case '\f':
                b += "\\f";
                break;
            case '\n':
                b += "\\n";
                break;
            case '\r':
                b += "\\r";
                break;
            case '\t':
                b += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    b += "\\u00";
                    b += hex[(ch >> 4) & 0xF];
                    b += hex[ch & 0xF];
                } else {
                    b += ch;
                }
        }
    }
    b += '"';
}
