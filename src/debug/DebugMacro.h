#pragma once
// Drawing helpers for development: each call goes through the debug manager's canvas and does nothing
// when there is none. The format variants take positional placeholders, "{0}", "{1}", with an optional
// number format after a colon: F or f with a digit count for fixed decimals ("{0:F1}"), D or d to pad a
// whole number with zeros ("{0:D3}"). "{{" and "}}" stand for braces.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/math/Math.h"

class CUICanvas;

class DebugMacro {
public:
    static constexpr int FontWidth = 11;
    static constexpr int FontHeight = 24;

    using FormatArg = std::variant<int64_t, double, std::string>;

    static void DrawPlane(float x, float y, float width, float height, Color color);
    static void DrawLabel(float x, float y, Color color, const std::string& text);
    static void DrawLabelLine(int x, int y, Color color, const std::string& text);

    template <typename A0, typename... A>
    static void DrawLabel(float x, float y, Color color, const std::string& format, const A0& a0,
                          const A&... rest) {
        if (Canvas()) DrawLabel(x, y, color, Format(format, {Arg(a0), Arg(rest)...}));
    }
    template <typename A0, typename... A>
    static void DrawLabelLine(int x, int y, Color color, const std::string& format, const A0& a0,
                              const A&... rest) {
        if (Canvas()) DrawLabelLine(x, y, color, Format(format, {Arg(a0), Arg(rest)...}));
    }

    // Formats as described above; a placeholder whose index has no argument, or whose text is not a
    // placeholder, is kept as it stands.
    static std::string Format(const std::string& format, std::initializer_list<FormatArg> args);

private:
    static CUICanvas* Canvas();
    template <typename T>
    static FormatArg Arg(const T& v) {
        if constexpr (std::is_same_v<T, bool>)
            return FormatArg{std::string(v ? "True" : "False")};
        else if constexpr (std::is_integral_v<T>)
            return FormatArg{static_cast<int64_t>(v)};
        else if constexpr (std::is_floating_point_v<T>)
            return FormatArg{static_cast<double>(v)};
        else
            return FormatArg{std::string(v)};
    }
};
