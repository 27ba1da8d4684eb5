#pragma once
// The player's options beyond the save file's volumes: the colour symbols on the blocks and whether the
// how-to-play panel has been seen. Kept in "options.json" of the data folder, apart from "savedata.json",
// so a save file stays readable by builds that know only its four keys. The file is outside input: read
// bounded, a value of the wrong kind is taken as absent, and a broken file leaves the defaults.
#include <string>

class PlayerOptions {
public:
    static constexpr const char* FileName = "options.json";

    // The options, read from the data folder on first use. Inline: every piece asks each frame.
    static PlayerOptions& Instance() {
        if (!s_instance._loaded) s_instance.Load();
        return s_instance;
    }

    bool ColorSymbols() const { return _colorSymbols; }
    bool HowToPlaySeen() const { return _howToPlaySeen; }
    // Each setter writes the file at once when the value changes (replaced whole; a failed write keeps
    // the old file and the new value in memory).
    void SetColorSymbols(bool on);
    void SetHowToPlaySeen(bool seen);

    // Reads the file again (start-up, tests); defaults when it is missing or broken.
    void Load();
    // Defaults in memory, nothing read or written (tests).
    void Reset();
    // Changes the option without writing the file (tests).
    void SetColorSymbolsInMemory(bool on) { _colorSymbols = on; }
    static std::string Path();

private:
    bool Save() const;

    static PlayerOptions s_instance;

    bool _loaded = false;
    bool _colorSymbols = false;
    bool _howToPlaySeen = false;
};
