/*
 * Passes draw calls to the debug manager's canvas and turns placeholder texts into strings. Format
 * scans the text once and hands each brace body to FormatOne, which checks the index and number
 * format with ParseCount and appends the value only if everything fits. On refusal the output is
 * untouched, so the brace is copied as text and the scan continues right behind it.
 */
#include "debug/DebugMacro.h"

#include <cstdio>
#include <vector>

#include "debug/CUICanvas.h"
#include "debug/DebugManager.h"

// Looked up on every call, so a manager or canvas that appears or goes away later is respected.
CUICanvas* DebugMacro::Canvas() {
    DebugManager* manager = DebugManager::Instance();
    return manager ? manager->CUICanvas() : nullptr;
}

void DebugMacro::DrawPlane(float x, float y, float width, float height, Color color) {
    if (CUICanvas* canvas = Canvas()) canvas->DrawPlane(x, y, width, height, color);
}

void DebugMacro::DrawLabel(float x, float y, Color color, const std::string& text) {
    if (CUICanvas* canvas = Canvas()) canvas->DrawLabel(x, y, color, text);
}

void DebugMacro::DrawLabelLine(int x, int y, Color color, const std::string& text) {
    if (CUICanvas* canvas = Canvas()) canvas->DrawLabelLine(x, y, color, text);
}

namespace {
bool ParseCount(const std::string& s, size_t begin, size_t end, int& out) {
    // One or two digits only, which keeps the result within 0 to 99 and rules out overflow.
    if (begin >= end || end - begin > 2) return false;
    out = 0;
    for (size_t i = begin; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// One placeholder's body ("0", "1:F2"); false when it is not one this formatter knows.
bool FormatOne(const std::string& body, const std::vector<DebugMacro::FormatArg>& args, std::string& out) {
    size_t colon = body.find(':');
    size_t indexEnd = colon == std::string::npos ? body.size() : colon;
    int index = 0;
    if (!ParseCount(body, 0, indexEnd, index) || static_cast<size_t>(index) >= args.size()) return false;
    const DebugMacro::FormatArg& arg = args[static_cast<size_t>(index)];
    char kind = 0;
    // -1 means no digit count was given: F then uses two decimals and D a minimum width of one.
    int digits = -1;
    if (colon != std::string::npos) {
        if (colon + 1 >= body.size()) return false;
        kind = body[colon + 1];
        if (kind >= 'a' && kind <= 'z') kind = static_cast<char>(kind - 'a' + 'A');
        if (kind != 'F' && kind != 'D') return false;
        if (colon + 2 < body.size() && !ParseCount(body, colon + 2, body.size(), digits)) return false;
    }
    char buf[64];
    // Text arguments ignore the number format, though an unknown one has already been refused
    // above.
    if (const auto* s = std::get_if<std::string>(&arg)) {
        out += *s;
        return true;
    }
    if (kind == 'F') {
        double v = std::holds_alternative<double>(arg) ? std::get<double>(arg)
                                                       : static_cast<double>(std::get<int64_t>(arg));
        std::snprintf(buf, sizeof buf, "%.*f", digits < 0 ? 2 : digits, v);
    } else if (kind == 'D') {
        // D takes whole numbers only; with a floating-point argument the placeholder stays in the
        // text.
        if (!std::holds_alternative<int64_t>(arg)) return false;
        // The width includes the sign: D3 turns 7 into "007" and -7 into "-07".
        std::snprintf(buf, sizeof buf, "%0*lld", digits < 0 ? 1 : digits,
                      static_cast<long long>(std::get<int64_t>(arg)));
    } else if (const auto* i = std::get_if<int64_t>(&arg)) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*i));
    } else {
        // Seven significant digits hide the noise of a float widened to double: 0.1f prints as
        // 0.1.
        std::snprintf(buf, sizeof buf, "%.7g", std::get<double>(arg));
    }
    out += buf;
    return true;
}
}  // namespace

std::string DebugMacro::Format(const std::string& format, std::initializer_list<FormatArg> args) {
    std::vector<FormatArg> list(args);
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are taken before placeholders, so "{{0}}" yields "{0}" and not the
        // argument.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i + 1);
            if (close != std::string::npos && FormatOne(format.substr(i + 1, close - i - 1), list, out)) {
                // Jumps to the closing brace; the loop's own step then moves past it.
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}
