#include "platform/input/TextInput.h"

#include <SDL.h>

#include <utility>

namespace {
struct Field {
    bool active = false;
    std::string text;
    std::size_t maxChars = 16;
    bool submitted = false;
};
Field& F() {
    static Field f;
    return f;
}
}  // namespace

std::size_t TextInput::CountChars(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void TextInput::Begin(const std::string& initial, std::size_t maxChars, Rect screenRect) {
    Field& f = F();
    f.active = true;
    f.text.clear();
    f.maxChars = maxChars;
    f.submitted = false;
    Insert(initial);
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Rect r{static_cast<int>(screenRect.x), static_cast<int>(screenRect.y),
                   static_cast<int>(screenRect.width), static_cast<int>(screenRect.height)};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
    }
}

void TextInput::Place(Rect screenRect) {
    if (!F().active || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Rect r{static_cast<int>(screenRect.x), static_cast<int>(screenRect.y),
               static_cast<int>(screenRect.width), static_cast<int>(screenRect.height)};
    SDL_SetTextInputRect(&r);
}

void TextInput::End() {
    F().active = false;
    F().submitted = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool TextInput::active() { return F().active; }
std::string TextInput::text() { return F().text; }

bool TextInput::TakeSubmitted() { return std::exchange(F().submitted, false); }

void TextInput::Insert(const std::string& utf8) {
    Field& f = F();
    if (!f.active) return;
    // Control characters never enter a name; the field keeps whole characters up to its length.
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > utf8.size()) break;  // not UTF-8: the rest is dropped
        bool whole = true;
        for (std::size_t k = 1; k < len; ++k)
            whole = whole && (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!whole) break;
        if (!(len == 1 && (c < 0x20 || c == 0x7F)) && CountChars(f.text) < f.maxChars)
            f.text.append(utf8, i, len);
        i += len;
    }
}

void TextInput::Erase() {
    std::string& t = F().text;
    while (!t.empty()) {
        const unsigned char c = static_cast<unsigned char>(t.back());
        t.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

void TextInput::Submit() {
    if (F().active) F().submitted = true;
}
