#pragma once
// The scene "Game": the board under the perspective camera placed by GameCamera, the background plane and
// its floating cubes, the effect manager, the HUD, the score pop-ups, the Ready/Go/Finish captions, the
// pause, result and option panels, and the controller GameScene wiring them together.
#include "services/SceneNames.h"

class GameScene;
class Scene;

class GameSceneSetup {
public:
    static constexpr const char* Name = SceneNames::Game;
    static void Setup(Scene& scene);
    // The controller of the loaded game scene, or null.
    static GameScene* Find();
};
