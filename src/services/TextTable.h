#pragma once
// The game's words in English and Japanese. The language is the system's (or --lang's): Japanese when it
// is Japanese, English for every other language. Texts with a "{0}" take one argument through Format.
#include <string>
#include <string_view>

#include "services/TextId.h"

class TextTable {
public:
    enum class Language { English, Japanese };

    // The language of the texts the game shows now.
    static Language Current();
    static const char* Get(TextId id);
    static const char* Get(TextId id, Language language);
    // The text with its "{0}" replaced by `arg` (the text unchanged when it has none).
    static std::string Format(TextId id, std::string_view arg);
    static std::string Format(TextId id, std::string_view arg, Language language);
};
