#include "services/SaveDataObject.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {
// The record's keys in their written order, with the field each one fills.
struct Field {
    const char* key;
    int32_t SaveDataObject::*member;
};
constexpr Field kFields[] = {
    {"version", &SaveDataObject::version},
    {"bgmVolume", &SaveDataObject::bgmVolume},
    {"seVolume", &SaveDataObject::seVolume},
    {"highScore", &SaveDataObject::highScore},
};

std::optional<int32_t> AsInt32(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
        auto s = v.get<int64_t>();
        if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(s);
    }
    return std::nullopt;
}
}  // namespace

std::string SaveDataObject::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& f : kFields) j[f.key] = this->*f.member;
    return j.dump();
}

std::optional<SaveDataObject> SaveDataObject::FromJson(std::string_view text) {
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    // The JSON reader stops at a NUL, so one left inside would hide whatever follows it.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // No exceptions out of here: a bad file is an ordinary case, not an error.
    auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    SaveDataObject record;
    for (const auto& f : kFields) {
        auto it = j.find(f.key);
        if (it == j.end()) continue;
        auto value = AsInt32(*it);
        if (!value) return std::nullopt;
        record.*f.member = *value;
    }
    return record;
}
