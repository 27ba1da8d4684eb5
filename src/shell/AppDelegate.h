#pragma once
// The application object of the start-up scene. It lives for the whole run: when created it measures the
// screen, loads the save file, sets the sound volumes from it and initialises the view controller; every
// frame it drives the services in a fixed order (screen monitor, debug monitor, touch, sound, fade, views)
// before any scene controller runs, so they all see this frame's input.
#include "services/SingletonComponent.h"

class AppDelegate final : public SingletonComponent<AppDelegate> {
public:
    // Whether the back key does something now that a back request from outside the game (a phone's back
    // button on the page) should be kept for: a panel, dialog or ad to close, a round to pause. On the
    // title's menu, or before any view is up, it is not: the page is left as the player asked.
    static bool BackKeyWanted();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Initialize();
};
