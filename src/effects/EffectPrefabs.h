#pragma once
// The game's effect templates.
//  - BombEffect: a sprite effect (SpriteRenderer + BombEffectTask carrying the impact and bomber sprites),
//    drawn additively above the blocks.
//  - BreakParticle: a one-shot burst of soft particles (ParticleSystem + OneShotParticleEffectTask).
#include "platform/objects/Prefab.h"

namespace EffectPrefabs {
Prefab BombEffect();
Prefab BreakParticle();
}  // namespace EffectPrefabs
