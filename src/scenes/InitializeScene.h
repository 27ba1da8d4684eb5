#pragma once
// The start-up scene "Initialize": the application object and the persistent managers (touch, sound,
// fade with its cover, ads, debug monitor with its canvas). Every one of them marks itself to survive
// scene changes; the start-up hook loads this scene beside the first one.
class Scene;

class InitializeScene {
public:
    static void Setup(Scene& scene);
};
