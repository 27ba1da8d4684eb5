#pragma once
// The player's configuration file: what is not game data (window size, full screen, language, the ad
// stand-ins, the score server's address), in $XDG_CONFIG_HOME/loopburst/loopburst.conf (else
// ~/.config/...). It is read as untrusted input: bounded in size, never throwing, and a bad line is skipped
// with a warning. Each key is spelt like its option (window-size, fullscreen, lang, server; ads = off is
// --no-ads), so the command line, parsed on top, wins.
#include <string>
#include <vector>

#include "platform/io/ProgramOptions.h"

class UserConfig {
public:
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    // The file's path from the environment, or "" when neither XDG_CONFIG_HOME nor HOME is an absolute path.
    static std::string Path();
    // Applies the text's settings to `options`; one warning ("FILE:LINE: ...") for every line skipped.
    static void Apply(const std::string& text, const std::string& name, ProgramOptions& options,
                      std::vector<std::string>& warnings);
    // Reads the file at `path` (a missing file is no warning) and applies it.
    static void Load(const std::string& path, ProgramOptions& options, std::vector<std::string>& warnings);
};
