#pragma once
// The scene "Title": the shell's backdrop with decorative tumbling cubes in the piece colours, the menu,
// the about and option views, the rate prompt, and the TitleScene controller that ties them together.
class Scene;

class TitleSceneSetup {
public:
    static void Setup(Scene& scene);
};
