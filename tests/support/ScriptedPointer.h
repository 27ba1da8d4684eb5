#pragma once
// Pointer 0 and the keys as a test sets them between frames: the pointer holds until changed, each key
// queued in `keys` goes down on the next frame only.
#include <vector>

#include "platform/input/Input.h"

class ScriptedPointer : public IInputSource {
public:
    bool down = false;
    Vector3 pointer{};
    std::vector<KeyCode> keys;

    void Sample(int, InputState& state) override {
        state.pointerDown = down;
        state.pointer = pointer;
        for (KeyCode k : keys) state.keysDown.push_back(k);
        keys.clear();
    }
};
