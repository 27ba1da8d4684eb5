#pragma once
// Engine side of Draw2D: the RenderSystem whose output the Draw2D calls go to (null: none).
class RenderSystem;

namespace Draw2D {
void SetTarget(RenderSystem* target);
RenderSystem* Target();
}  // namespace Draw2D
