#pragma once
// A back request from outside the game's own keys: a phone's back button or gesture on the page (web/
// page.js turns it into one through a history entry). The game says whether it would use the back key
// now (a panel to close, a round to pause); if so the request becomes a tap of that key in the next
// frame, seen by everything that reads the key; if not, the page lets the browser go back.
#include <functional>

#include "platform/input/Input.h"

class BackRequest {
public:
    // `wanted` answers whether the game uses its back key now; `key` is that key.
    static void SetHandler(std::function<bool()> wanted, KeyCode key);
    // True when the game takes the request: `key` goes down in the next frame.
    static bool Offer();
};
