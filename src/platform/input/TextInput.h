#pragma once
// Typing a line of text (the player's name). While a field is open the typed characters go to it instead
// of being keys: a desktop takes SDL's text input (so a system input method works), and Backspace
// erases instead of being the back key; a page lays a real <input> element over the canvas, so a phone
// raises its own keyboard. Return (the page's Enter) submits.
#include <cstddef>
#include <string>

#include "platform/math/Math.h"

class TextInput {
public:
    // Opens the field with `initial` text, at most `maxChars` characters, over `screenRect` (game screen
    // pixels, origin bottom-left; where the page puts its element and the desktop its input method).
    static void Begin(const std::string& initial, std::size_t maxChars, Rect screenRect);
    static void End();
    // Moves the open field to `screenRect` (its box may still be growing in as the view shows).
    static void Place(Rect screenRect);
    static bool active();
    // The text as typed so far (UTF-8).
    static std::string text();
    // True once after Return was pressed in the field.
    static bool TakeSubmitted();

    // The desktop's events (SdlInput), and scripted typing.
    static void Insert(const std::string& utf8);
    static void Erase();
    static void Submit();
    // Characters in `utf8`, counting each UTF-8 sequence once.
    static std::size_t CountChars(const std::string& utf8);
};
