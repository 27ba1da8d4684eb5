#pragma once
// The persisted record: the two volumes and the best score. Its text form is compact JSON with the keys in
// this order, e.g. {"version":1,"bgmVolume":100,"seVolume":100,"highScore":0}.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct SaveDataObject {
    int32_t version = 1;  // written as 1, never checked on load
    int32_t bgmVolume = 100;
    int32_t seVolume = 100;
    int32_t highScore = 0;

    std::string ToJson() const;
    // Keys are taken by name; a missing key keeps the default of a new record, unknown keys are ignored,
    // NULs after the closing brace (the cipher's padding) are ignored. nullopt for anything else that is
    // not this record: bad JSON, not an object, or a known key whose value is not a 32-bit integer.
    static std::optional<SaveDataObject> FromJson(std::string_view text);

    bool operator==(const SaveDataObject&) const = default;
};
