#pragma once
// Where the game's scenes plug into the program. RegisterScenes registers every scene set-up with
// SceneManager (and may add AppRunner hooks); FirstScene names the scene the program opens first
// unless --scene says otherwise.
#include <string>

void RegisterScenes();
std::string FirstScene();
