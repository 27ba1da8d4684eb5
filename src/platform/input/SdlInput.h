#pragma once
// The window's mouse, first touch and keys as an input source. Events are collected between frames and
// handed over at the next sample; a press released before the next frame is still seen: down in that
// frame, up in the one after. Positions are mapped from window points through the letterbox to game
// Screen pixels (origin bottom-left). Game controllers come and go while the game runs (hot-plug): each
// one is opened when it arrives and closed when it leaves, and their buttons are the Pad keys.
#include <SDL.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/render/Letterbox.h"

class SdlInput : public IInputSource {
public:
    // `pixelsPerPoint`: output pixels per window coordinate (above 1 on high-DPI screens).
    // `outputSize`: the output in pixels (touch positions come normalised to it).
    void HandleEvent(const SDL_Event& e, const Letterbox& lb, Vector2 pixelsPerPoint, Vector2 outputSize);
    void Sample(int frame, InputState& state) override;
    static KeyCode MapKey(SDL_Keycode key);
    static KeyCode MapButton(SDL_GameControllerButton button);
    // Closes every open controller (end of the run).
    void CloseControllers();
    int controllerCount() const { return static_cast<int>(_controllers.size()); }

private:
    void Press(Vector2 p);
    void Move(Vector2 p);
    void Release(Vector2 p);
    void KeyDown(KeyCode k);
    void KeyUp(KeyCode k);

    bool _down = false;
    bool _pressedSinceSample = false;
    bool _changed = false;
    bool _releaseNextFrame = false;
    Vector2 _position{};
    SDL_FingerID _finger = 0;
    bool _fingerActive = false;
    std::vector<KeyCode> _keys;
    std::vector<KeyCode> _held;
    bool _heldChanged = false;
    std::vector<SDL_GameController*> _controllers;
};
