#pragma once
// Warnings of the game and of the platform layer: what went wrong that the player cannot see (a save
// that was not written, a font or the audio device missing). They go to stderr through SDL_Log, so a
// failure is never silent; the game goes on with its quiet default.
#include <string>

class Debug {
public:
    static void LogWarning(const std::string& message);
};
