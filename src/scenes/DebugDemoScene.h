#pragma once
// "DebugDemo": the debug overlay and the quit question on their own, for looking at them
// (--scene DebugDemo, with --debug-overlay for the frame-rate and memory lines). A clock and a sliding
// bar keep running to show that the game goes on under the dialog; a small grid of debug-canvas labels
// and planes is drawn every frame through DebugMacro; the exit button and the back key (Backspace or
// Escape) ask whether to quit, and "はい" ends the program on the next frame. Not part of the game's flow.
class Scene;

namespace DebugDemoScene {
inline constexpr const char* Name = "DebugDemo";
void Setup(Scene& scene);
}  // namespace DebugDemoScene
