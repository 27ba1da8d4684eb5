#pragma once
// One trace line, built field by field into a buffer kept for the whole run and written when the line goes
// out of scope: {"frame": N, "event": name, ...fields}, byte for byte what Trace::Write would make of the
// same fields, without building a JSON value (the trace writes a few lines every frame).
//
//   TraceLine("se").Add("id", index).Add("pitch", pitch).Add("channel", ch);
//
// Lines are built one at a time. Nothing is built or written while the trace is off.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

class TraceLine {
public:
    explicit TraceLine(std::string_view event);
    ~TraceLine();
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;

    // A field: bool, any integer, float or double (non-finite ones as null), text, or nullptr.
    template <typename T>
    TraceLine& Add(std::string_view key, const T& value) {
        if (_on) {
            Key(key);
            Put(value);
        }
        return *this;
    }
    // A field holding any JSON value (rare events; this one allocates).
    TraceLine& AddJson(std::string_view key, const nlohmann::ordered_json& value);

    // A field holding an array, and the items in it (arrays nest).
    TraceLine& BeginArray(std::string_view key);
    TraceLine& BeginArray();  // as an item
    TraceLine& EndArray();
    template <typename T>
    TraceLine& Item(const T& value) {
        if (_on) {
            Separate();
            Put(value);
        }
        return *this;
    }

private:
    template <typename T>
    void Put(const T& v) {
        if constexpr (std::is_same_v<T, bool>)
            PutBool(v);
        else if constexpr (std::is_same_v<T, std::nullptr_t>)
            PutNull();
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
            PutInt(static_cast<int64_t>(v));
        else if constexpr (std::is_integral_v<T>)
            PutUnsigned(static_cast<uint64_t>(v));
        else if constexpr (std::is_floating_point_v<T>)
            PutFloat(static_cast<double>(v));
        else
            PutString(std::string_view(v));
    }
    void Key(std::string_view key);
    void Separate();
    void PutBool(bool v);
    void PutNull();
    void PutInt(int64_t v);
    void PutUnsigned(uint64_t v);
    void PutFloat(double v);
    void PutString(std::string_view s);

    static constexpr int MaxDepth = 8;
    bool _on;
    int _depth = 0;
    bool _first[MaxDepth] = {};
};
