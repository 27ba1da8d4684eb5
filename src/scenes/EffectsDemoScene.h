#pragma once
// "EffectsDemo": a small showcase of the break effects on a dark board: coloured blocks bursting with
// impact flashes, a bomb blast with its 3 x 3 neighbours and a particle burst, repeating every 1.5 s.
// For looking at the effects (--scene EffectsDemo), not part of the game's flow.
class Scene;

namespace EffectsDemoScene {
inline constexpr const char* Name = "EffectsDemo";
void Setup(Scene& scene);
}  // namespace EffectsDemoScene
