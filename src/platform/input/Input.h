#pragma once
// Pointer 0 (mouse or first touch), the keyboard and game controllers (their buttons are keys of their own,
// Pad*), sampled once at the start of each frame.
// Positions are in screen pixels with the origin at the bottom-left.
#include <string>
#include <vector>

#include "platform/math/Math.h"

enum class KeyCode {
    None,
    Escape,
    Backspace,
    Return,
    Space,
    F1,
    F2,
    Left,
    Right,
    Up,
    Down,
    // A game controller: face buttons A and B, Start, and the D-pad.
    PadA,
    PadB,
    PadStart,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
};

const char* KeyName(KeyCode k);
KeyCode KeyFromName(const std::string& name);

struct InputState {
    bool pointerDown = false;
    Vector3 pointer{};
    std::vector<KeyCode> keysDown;  // keys that went down since the last sample
    std::vector<KeyCode> keysHeld;  // keys held down now (kept from frame to frame like the pointer)
};

// Where the next frame's input comes from: the window's events, a script, or the bot.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    // Fills `state` for frame `frame` (1-based, the frame about to run). Keep pointer fields from the last
    // frame unless they changed.
    virtual void Sample(int frame, InputState& state) = 0;
};

class Input {
public:
    static bool GetMouseButton(int button);      // held
    static bool GetMouseButtonDown(int button);  // went down this frame
    static bool GetMouseButtonUp(int button);    // went up this frame
    static Vector3 mousePosition();
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool AnyKeyDown();
    static bool AnyKeyHeld();
    static bool GetKey(KeyCode key);  // held (a tap between two frames went down but is not held)

    // Engine side.
    static void AddSource(IInputSource* source);  // several may be stacked; later ones win
    static void RemoveSource(IInputSource* source);
    static void Sample(int frame);
    static const InputState& current();
    static void Reset();
};
