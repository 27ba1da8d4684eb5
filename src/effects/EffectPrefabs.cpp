/*
 * Builds the two templates the effect manager pools, each a name plus a function that fits out an
 * empty object. The drawing component is added before the task, because the task's Awake looks it
 * up on the same object.
 */
#include "effects/EffectPrefabs.h"

#include "effects/BombEffectTask.h"
#include "effects/GeneratedArt.h"
#include "effects/OneShotParticleEffectTask.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace EffectPrefabs {

Prefab BombEffect() {
    return Prefab{"BombEffect", [](GameObject& root) {
                      auto* sr = root.AddComponent<SpriteRenderer>();
                      // Only a starting look: BombEffectTask::Play sets the sprite again for its
                      // mode.
                      sr->sprite = GeneratedArt::ImpactSprite();
                      sr->additive = true;
                      sr->sortingOrder = 10;
                      // The task keeps bare pointers, which hold because the sprites are static.
                      root.AddComponent<BombEffectTask>()->SetSprites(GeneratedArt::ImpactSprite(),
                                                                      GeneratedArt::BomberSprite());
                  }};
}

Prefab BreakParticle() {
    return Prefab{"BreakParticle", [](GameObject& root) {
                      auto* ps = root.AddComponent<ParticleSystem>();
                      ps->emitCount = 14;
                      ps->sprite = GeneratedArt::ParticleSprite();
                      root.AddComponent<OneShotParticleEffectTask>();
                  }};
}

}  // namespace EffectPrefabs
