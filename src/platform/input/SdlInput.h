#pragma once
// The window's mouse, first touch and keys as an input source. Events are collected between frames and
// handed over at the next sample; a press released before the next frame is still seen: down in that
// frame, up in the one after. Positions are mapped from window points through the letterbox to game
// Screen pixels (origin bottom-left).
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

private:
    void Press(Vector2 p);
    void Move(Vector2 p);
    void Release(Vector2 p);

    bool _down = false;
    bool _pressedSinceSample = false;
    bool _changed = false;
    bool _releaseNextFrame = false;
    Vector2 _position{};
    SDL_FingerID _finger = 0;
    bool _fingerActive = false;
    std::vector<KeyCode> _keys;
};
