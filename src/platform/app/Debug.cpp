/*
 * Hands warnings to SDL's application log, through "%s" so that a percent sign in a message prints
 * as it is.
 */
#include "platform/app/Debug.h"

#include <SDL.h>

void Debug::LogWarning(const std::string& message) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", message.c_str());
}
