#pragma once
// The application's start-up hook, run once before the first frame: frame pacing, analytics, and the
// start-up scene "Initialize" (the application object and the persistent managers) loaded beside
// whatever scene opens first.
#include "services/SceneNames.h"

class Initialize {
public:
    static constexpr const char* INITIALIZE_SCENE_NAME = SceneNames::Initialize;

    static void RuntimeInitializeApplication();
};
