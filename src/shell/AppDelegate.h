#pragma once
// The application object of the start-up scene. It lives for the whole run: when created it measures the
// screen, loads the save file, sets the sound volumes from it and initialises the view controller; every
// frame it drives the services in a fixed order (screen monitor, debug monitor, touch, sound, fade, views)
// before any scene controller runs, so they all see this frame's input.
#include "services/SingletonComponent.h"

class AppDelegate final : public SingletonComponent<AppDelegate> {
protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Initialize();
};
