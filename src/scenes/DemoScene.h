#pragma once
// A small scene that shows the renderer at work until the game's own scenes exist: turning cubes under
// a perspective camera in front of a gradient backdrop, a glowing sprite, and a line of Latin and
// Japanese text drawn in screen space.
class Scene;

class DemoScene {
public:
    static constexpr const char* Name = "Demo";
    static void Setup(Scene& scene);
};
