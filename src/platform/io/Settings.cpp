/*
 * Looks up named settings as text, first among values set by the program, then among those read
 * from a JSON file, then in the caller's fallback. The file is loaded on the first lookup, and the
 * typed getters convert what Get returns.
 */
#include "platform/io/Settings.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/app/Log.h"
#include "platform/io/Assets.h"
#include "platform/io/Files.h"

namespace {
// Overrides have their own map so that loading a file cannot wipe them.
struct State {
    bool loaded = false;
    std::map<std::string, std::string> file;
    std::map<std::string, std::string> overrides;
};
State& S() {
    static State s;
    return s;
}
void EnsureLoaded() {
    if (S().loaded) return;
    // Set before the search, so a missing file is not looked for again on every Get.
    S().loaded = true;
    std::string path = Assets::Find("settings.json");
    if (!path.empty()) Settings::LoadFile(path);
}
}  // namespace

void Settings::LoadFile(const std::string& path) {
    S().loaded = true;
    S().file.clear();
    // A broken settings file is survivable: every value has its default at the call site.
    std::string text, why;
    if (Files::ReadAll(path, MaxFileSize, text, &why) != Files::ReadResult::Ok) {
        Log::Warning("cannot read the settings " + path + ": " + why + "; using the defaults");
        return;
    }
    // With exceptions off, broken JSON gives a discarded value, which the is_object test catches.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        Log::Warning("the settings " + path + " are not a JSON object; using the defaults");
        return;
    }
    for (auto& [k, v] : j.items()) {
        // Strings are stored without quotes, other values as JSON text (0.5 as "0.5"); null counts
        // as missing.
        if (v.is_string())
            S().file[k] = v.get<std::string>();
        else if (!v.is_null())
            S().file[k] = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string Settings::Get(const std::string& key, const std::string& fallback) {
    EnsureLoaded();
    if (auto it = S().overrides.find(key); it != S().overrides.end()) return it->second;
    if (auto it = S().file.find(key); it != S().file.end()) return it->second;
    return fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) {
    std::string v = Get(key, fallback ? "true" : "false");
    return v == "true" || v == "1" || v == "yes";
}

float Settings::GetFloat(const std::string& key, float fallback) {
    // stof throws on text that is no number, hence the catch.
    std::string v = Get(key, "");
    if (v.empty()) return fallback;
    try {
        return std::stof(v);
    } catch (...) {
        return fallback;
    }
}

void Settings::Set(const std::string& key, const std::string& value) { S().overrides[key] = value; }

void Settings::Reset() {
    S().overrides.clear();
    S().loaded = false;
    S().file.clear();
}
