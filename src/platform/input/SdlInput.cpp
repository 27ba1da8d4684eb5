#include "platform/input/SdlInput.h"

#include <algorithm>

#include "platform/input/TextInput.h"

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

KeyCode SdlInput::MapButton(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::PadB;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::PadStart;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::PadRight;
        default:
            return KeyCode::None;
    }
}

// Stores the press twice: _keys takes an entry per press for the next sample, while _held lists a
// key once until it goes up. A key tapped between two samples thus still reaches keysDown, though
// it has already left _held.
void SdlInput::KeyDown(KeyCode k) {
    if (k == KeyCode::None) return;
    _keys.push_back(k);
    if (std::find(_held.begin(), _held.end(), k) == _held.end()) _held.push_back(k);
    _heldChanged = true;
}

void SdlInput::KeyUp(KeyCode k) {
    if (k == KeyCode::None) return;
    _held.erase(std::remove(_held.begin(), _held.end(), k), _held.end());
    _heldChanged = true;
}

// The list is emptied as well, so a second call finds nothing to close.
void SdlInput::CloseControllers() {
    for (SDL_GameController* c : _controllers) SDL_GameControllerClose(c);
    _controllers.clear();
}

void SdlInput::Press(Vector2 p) {
    _position = p;
    // Sample needs this flag to notice a press whose release came before it, since _down is false
    // again by then.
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
        case SDL_TEXTINPUT:
            TextInput::Insert(e.text.text);
            break;
        case SDL_KEYDOWN:
            // While a text field is open Backspace and Return edit it: they are not keys of the game.
            if (TextInput::active() &&
                (e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_RETURN ||
                 e.key.keysym.sym == SDLK_KP_ENTER || e.key.keysym.sym == SDLK_SPACE)) {
                if (e.key.keysym.sym == SDLK_BACKSPACE)
                    TextInput::Erase();
                else if (!e.key.repeat && e.key.keysym.sym != SDLK_SPACE)
                    TextInput::Submit();
                break;
            }
            if (!e.key.repeat) KeyDown(MapKey(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            KeyUp(MapKey(e.key.keysym.sym));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                if (std::find(_controllers.begin(), _controllers.end(), c) == _controllers.end())
                    _controllers.push_back(c);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = _controllers.begin(); it != _controllers.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != e.cdevice.which) continue;
                SDL_GameControllerClose(*it);
                _controllers.erase(it);
                // A button held on a controller that was pulled out must not stay held.
                for (KeyCode k : {KeyCode::PadA, KeyCode::PadB, KeyCode::PadStart, KeyCode::PadUp,
                                  KeyCode::PadDown, KeyCode::PadLeft, KeyCode::PadRight})
                    KeyUp(k);
                break;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            KeyDown(MapButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)));
            break;
        case SDL_CONTROLLERBUTTONUP:
            KeyUp(MapButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)));
            break;
        case SDL_WINDOWEVENT:
            // A press the window never saw end (focus lost mid-drag) must not stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _down) {
                _fingerActive = false;
                Release(_position);
            }
            // Nor a key whose release went to another window.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !_held.empty()) {
                _held.clear();
                _heldChanged = true;
            }
            break;
        default:
            break;
    }
}

void SdlInput::Sample(int, InputState& state) {
    // Ends the tap stretched below. It runs before the _changed block so that a newer press in the
    // same frame can set pointerDown again.
    if (_releaseNextFrame) {
        _releaseNextFrame = false;
        state.pointerDown = false;
    }
    if (_changed) {
        state.pointer = Vector3{_position.x, _position.y, 0.0f};
        state.pointerDown = _down;
        // With press and release both before frame 10, _down is false but the flag is set: frame
        // 10 reports down, and frame 11 reports up even if no further event arrives.
        if (_pressedSinceSample && !_down) {  // a quick tap between two frames
            state.pointerDown = true;
            _releaseNextFrame = true;
        }
    }
    _changed = false;
    _pressedSinceSample = false;
    for (KeyCode k : _keys) state.keysDown.push_back(k);
    _keys.clear();
    // keysDown is appended to, but keysHeld is replaced as a whole, and only after a change;
    // otherwise the state keeps the list it has.
    if (_heldChanged) state.keysHeld = _held;
    _heldChanged = false;
}
