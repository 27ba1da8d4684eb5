#pragma once
// The one way every scene leaves: fade to black over GameConfig::FadeTime, wait until the cover is
// complete, load the next scene and fade back in. The waiting task belongs to the leaving scene's
// controller, so a scene torn down some other way takes it along.
#include <string>

#include "platform/time/Task.h"

class Component;

class SceneJump {
public:
    // Starts the fade-out and the waiting task on `owner`.
    static void Start(Component* owner, std::string sceneName);
    // The waiting part alone: resumes at the end of each frame until the fade is no longer in progress.
    static Task WaitAndLoad(std::string sceneName);
};
