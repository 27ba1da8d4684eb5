#pragma once
// The logo scene, the first one the program opens: the game's name as a logo on the game's backdrop,
// with the LogoScene controller that leaves for the title.
#include "platform/math/Math.h"
#include "services/SceneNames.h"

class Scene;

class LogoSceneSetup {
public:
    static constexpr const char* Name = SceneNames::Logo;
    static void Setup(Scene& scene);

    // The backdrop the shell's scenes share: an orthographic main camera over a vertical gradient.
    static constexpr Color BackdropTop = Color::Hex(0x232a52);
    static constexpr Color BackdropBottom = Color::Hex(0x0e1024);
    static void CreateBackdrop();
};
