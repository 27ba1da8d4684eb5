/*
 * Starts the fade-out before the waiting task, so that WaitAndLoad finds a fade to wait for, and
 * loads the scene once that fade is over.
 */
#include "services/SceneJump.h"

#include <utility>

#include "platform/math/Math.h"
#include "platform/objects/SceneManager.h"
#include "services/FadeManager.h"
#include "services/GameConfig.h"

void SceneJump::Start(Component* owner, std::string sceneName) {
    if (FadeManager* fade = FadeManager::Instance()) fade->Out(GameConfig::FadeTime, Color::black());
    Tasks::Start(owner, WaitAndLoad(std::move(sceneName)));
}

// The name is taken by value because the coroutine outlives its caller's statement and needs its
// own copy across the waits.
Task SceneJump::WaitAndLoad(std::string sceneName) {
    for (;;) {
        FadeManager* fade = FadeManager::Instance();
        // Without a fade manager there is nothing to wait for and the scene loads at once.
        if (!fade || !fade->IsProgress()) break;
        co_await WaitForEndOfFrame();
    }
    SceneManager::LoadScene(sceneName);
    if (FadeManager* fade = FadeManager::Instance()) fade->In(GameConfig::FadeTime);
}
