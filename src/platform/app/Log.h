#pragma once
// Warnings the player or a script should see: something went wrong that the game survives (a save that
// could not be written, a rejected file moved aside). One line each on stderr, "loopburst: warning: ...".
#include <string>
#include <vector>

class Log {
public:
    static void Warning(const std::string& text);
    // While capture is on (tests) warnings are kept here instead of printed.
    static void SetCapture(bool on);
    static const std::vector<std::string>& captured();
};
