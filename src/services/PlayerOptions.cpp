/*
 * Keeps two flags in memory and mirrors them to a small JSON file. Load fills them, and a setter
 * that changes one writes both back through Save.
 */
#include "services/PlayerOptions.h"

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"

namespace {
// Two flags; anything much larger is not ours.
constexpr std::size_t MaxFileSize = 4096;
}  // namespace

std::string PlayerOptions::Path() { return Application::persistentDataPath() + FileName; }

// Constant initialisation makes the instance usable even from other static initialisers.
constinit PlayerOptions PlayerOptions::s_instance;

void PlayerOptions::Load() {
    // Set before reading, so a missing file is not tried again at each Instance call.
    _loaded = true;
    // Defaults come first because each early return below relies on them.
    _colorSymbols = false;
    _howToPlaySeen = false;
    std::string text;
    if (Files::ReadAll(Path(), MaxFileSize, text) != Files::ReadResult::Ok) return;
    // With exceptions off, broken text yields a discarded value, which fails the object test.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    auto flag = [&j](const char* key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_boolean() && it->get<bool>();
    };
    _colorSymbols = flag("colorSymbols");
    _howToPlaySeen = flag("howToPlaySeen");
}

void PlayerOptions::Reset() {
    _loaded = true;
    _colorSymbols = false;
    _howToPlaySeen = false;
}

bool PlayerOptions::Save() const {
    const nlohmann::ordered_json j{{"colorSymbols", _colorSymbols}, {"howToPlaySeen", _howToPlaySeen}};
    std::string why;
    // A failed write is logged and the flags stay as set.
    const bool written = Files::WriteAtomic(Path(), j.dump() + '\n', &why);
    if (!written) Log::Warning("the options were not saved (" + why + "); they hold for this run");
    if (Trace::enabled())
        Trace::Write(
            "options",
            {{"colorSymbols", _colorSymbols}, {"howToPlaySeen", _howToPlaySeen}, {"written", written}});
    return written;
}

void PlayerOptions::SetColorSymbols(bool on) {
    if (on == _colorSymbols) return;
    _colorSymbols = on;
    Save();
}

void PlayerOptions::SetHowToPlaySeen(bool seen) {
    if (seen == _howToPlaySeen) return;
    _howToPlaySeen = seen;
    Save();
}
