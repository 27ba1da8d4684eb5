#pragma once
// "Board": the board alone, played with the mouse (or the bot) round after round, with the time and the
// score as one line of text; no captions, views or ads in the way, for playing, tracing and measuring the
// rules. The board, its camera and its effects are built by CreateBoard so that a fuller scene can build
// the same set-up; the light is the renderer's fixed one.
#include "platform/math/Math.h"
#include "services/SceneNames.h"

class Camera;
class EffectManager;
class Puzzle;
class Scene;

class BoardScene {
public:
    static constexpr const char* Name = SceneNames::Board;
    // Seconds between the end of one round and the start of the next.
    static constexpr float RoundPause = 2.0f;

    struct Board {
        Camera* camera = nullptr;
        Puzzle* puzzle = nullptr;
        EffectManager* effects = nullptr;  // not yet initialised
    };

    // The board at the world origin (touch points are board coordinates), the perspective camera looking
    // at it, and the effect manager the pieces use. The caller initialises the effects and the board.
    static Board CreateBoard();
    // The persistent touch and sound managers, with a driver that runs them once per frame, touch first,
    // ahead of every scene object; made only when no start-up scene has made them already. Call it once
    // the start-up scene had its chance (from a Start hook, not from a scene set-up).
    static void EnsureServices();

    static void Setup(Scene& scene);
};
