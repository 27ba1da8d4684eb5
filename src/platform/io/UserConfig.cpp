#include "platform/io/UserConfig.h"

#include <cstdlib>
#include <sstream>

#include "platform/io/Files.h"

namespace {
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Makes text from the file fit to quote in a warning: control and non-ASCII bytes become '?', and
// 50 characters come out as the first 40 and "...".
std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return s.size() > 40 ? out + "..." : out;
}
}  // namespace

std::string UserConfig::Path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value counts as unset, and HOME is tried next.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/loopburst/loopburst.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/loopburst/loopburst.conf";
    return "";
}

void UserConfig::Apply(const std::string& text, const std::string& name, ProgramOptions& options,
                       std::vector<std::string>& warnings) {
    // A byte-order mark some editors put first is not part of the first line.
    const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        auto warn = [&](const std::string& what) {
            warnings.push_back(name + ":" + std::to_string(number) + ": " + what);
        };
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        line = Trim(line);
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            warn("not a 'key = value' line: '" + Printable(line) + "'");
            continue;
        }
        std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        std::vector<std::string> args;
        if (key == "fullscreen") {
            if (value != "true" && value != "false") {
                warn("fullscreen is true or false, not '" + Printable(value) + "'");
                continue;
            }
            options.fullscreen = value == "true";
            continue;
        }
        if (key == "server") {
            // Only the address: the question whether to send is still the player's, in the game.
            ProgramOptions parsed;
            std::string error;
            if (!ProgramOptions::Parse({"--server=" + value}, parsed, error)) {
                // Said in the configuration's own words: the value cut short and printable.
                warn("server is an http:// or https:// address, not '" + Printable(value) + "'");
                continue;
            }
            options.server = parsed.server;
            continue;
        }
        if (key == "ads") {
            // "off" draws no ad stand-ins, as --no-ads does; the ads' calls and trace lines stay.
            if (value != "on" && value != "off") {
                warn("ads is on or off, not '" + Printable(value) + "'");
                continue;
            }
            options.noAds = value == "off";
            continue;
        }
        if (key != "window-size" && key != "lang") {
            warn("unknown key '" + Printable(key) + "'");
            continue;
        }
        if (value.size() > 64) {  // no good value is half as long; a warning quotes none of it
            warn("the value of " + key + " is too long");
            continue;
        }
        // The option's own parser checks the value, so the file and the command line accept the same.
        std::string error;
        if (!ProgramOptions::Parse({"--" + key + "=" + value}, options, error)) warn(error);
    }
}

void UserConfig::Load(const std::string& path, ProgramOptions& options, std::vector<std::string>& warnings) {
    if (path.empty()) return;
    std::string text;
    switch (Files::ReadAll(path, kMaxBytes, text)) {
        case Files::ReadResult::Missing:
            return;
        case Files::ReadResult::Failed:
            warnings.push_back(path + ": not read (not a regular file, unreadable, or over " +
                               std::to_string(kMaxBytes / 1024) + " KiB)");
            return;
        case Files::ReadResult::Ok:
            Apply(text, path, options, warnings);
    }
}
