#include "platform/input/SdlInput.h"

KeyCode SdlInput::MapKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_F1:
            return KeyCode::F1;
        case SDLK_F2:
            return KeyCode::F2;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::None;
    }
}

void SdlInput::Press(Vector2 p) {
    _position = p;
    if (!_down) _pressedSinceSample = true;
    _down = true;
    _changed = true;
}

void SdlInput::Move(Vector2 p) {
    _position = p;
    _changed = true;
}

void SdlInput::Release(Vector2 p) {
    _position = p;
    _down = false;
    _changed = true;
}

void SdlInput::HandleEvent(const SDL_Event& e, const Letterbox& lb, Vector2 ppp, Vector2 outputSize) {
    auto fromWindow = [&](float x, float y) { return lb.ToScreen({x * ppp.x, y * ppp.y}); };
    auto fromTouch = [&](float x, float y) { return lb.ToScreen({x * outputSize.x, y * outputSize.y}); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !_fingerActive)
                Press(fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !_fingerActive &&
                _down)
                Release(fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && !_fingerActive)
                Move(fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
            if (!_fingerActive && !_down) {
                _fingerActive = true;
                _finger = e.tfinger.fingerId;
                Press(fromTouch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (_fingerActive && e.tfinger.fingerId == _finger) Move(fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (_fingerActive && e.tfinger.fingerId == _finger) {
                _fingerActive = false;
                Release(fromTouch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat)
                if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) _keys.push_back(k);
            break;
        case SDL_WINDOWEVENT:
            // A press the window never saw end (focus lost mid-drag) must not stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _down) {
                _fingerActive = false;
                Release(_position);
            }
            break;
        default:
            break;
    }
}

void SdlInput::Sample(int, InputState& state) {
    if (_releaseNextFrame) {
        _releaseNextFrame = false;
        state.pointerDown = false;
    }
    if (_changed) {
        state.pointer = Vector3{_position.x, _position.y, 0.0f};
        state.pointerDown = _down;
        if (_pressedSinceSample && !_down) {  // a quick tap between two frames
            state.pointerDown = true;
            _releaseNextFrame = true;
        }
    }
    _changed = false;
    _pressedSinceSample = false;
    for (KeyCode k : _keys) state.keysDown.push_back(k);
    _keys.clear();
}
