#pragma once
// The settings file: ad ids, leaderboard id, web addresses, the save cipher's key and IV, the analytics
// key. Read once from "settings.json" among the assets; a value missing there falls back to the default
// given at the call site.
#include <cstddef>
#include <string>

class Settings {
public:
    static std::string Get(const std::string& key, const std::string& fallback = "");
    static bool GetBool(const std::string& key, bool fallback = false);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    // Overrides for tests and options; wins over the file.
    static void Set(const std::string& key, const std::string& value);
    // Replaces the file values. A file that cannot be read or is not a JSON object leaves none (a warning
    // on stderr); nothing here throws.
    static void LoadFile(const std::string& path);
    static constexpr std::size_t MaxFileSize = 1024 * 1024;
    static void Reset();
};
