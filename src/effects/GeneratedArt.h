#pragma once
// The game's procedural effect art (see ProceduralSprite). The sprites are owned here and stay valid for
// the whole run.
//  - ImpactSprite: a bright white ring in a soft blue glow, faintly lit inside (a piece starting to break);
//  - BomberSprite: a bright starburst with a hot core and an outer shock ring (a bomb going off);
//  - ParticleSprite: a soft round dot for particles (the particle system's own default).
// All are white or warm on transparent, with smooth alpha that falls to zero before the edge.
struct Sprite;

namespace GeneratedArt {
const Sprite* ImpactSprite();
const Sprite* BomberSprite();
const Sprite* ParticleSprite();
}  // namespace GeneratedArt
