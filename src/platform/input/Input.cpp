#include "platform/input/Input.h"

#include <algorithm>

namespace {
struct State {
    std::vector<IInputSource*> sources;
    InputState current;
    InputState next;
    bool previousDown = false;
};
State& MakeState() {
    static State s;
    return s;
}
// Made at first use, then reached without the guard of a function's static: asked many times a frame.
State* g_state = nullptr;
inline State& S() { return g_state ? *g_state : *(g_state = &MakeState()); }
const char* const kNames[] = {"none",  "escape",    "backspace", "return",   "space",    "f1",
                              "f2",    "left",      "right",     "up",       "down",     "pad_a",
                              "pad_b", "pad_start", "pad_up",    "pad_down", "pad_left", "pad_right"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(KeyCode::PadRight) + 1);
}  // namespace

const char* KeyName(KeyCode k) {
    const auto i = static_cast<size_t>(k);
    return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "none";
}

KeyCode KeyFromName(const std::string& name) {
    for (int i = 0; i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (name == kNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

bool Input::GetMouseButton(int button) { return button == 0 && S().current.pointerDown; }
bool Input::GetMouseButtonDown(int button) {
    return button == 0 && S().current.pointerDown && !S().previousDown;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && !S().current.pointerDown && S().previousDown;
}
Vector3 Input::mousePosition() { return S().current.pointer; }
bool Input::AnyKeyDown() { return !S().current.keysDown.empty(); }
bool Input::AnyKeyHeld() { return !S().current.keysHeld.empty(); }
bool Input::GetKeyDown(KeyCode key) {
    auto& k = S().current.keysDown;
    return std::find(k.begin(), k.end(), key) != k.end();
}

bool Input::GetKey(KeyCode key) {
    auto& k = S().current.keysHeld;
    return std::find(k.begin(), k.end(), key) != k.end();
}

void Input::AddSource(IInputSource* source) { S().sources.push_back(source); }
void Input::RemoveSource(IInputSource* source) {
    auto& v = S().sources;
    v.erase(std::remove(v.begin(), v.end(), source), v.end());
}

void Input::Sample(int frame) {
    auto& st = S();
    // Saved before `current` is overwritten, or the button edges would be lost.
    st.previousDown = st.current.pointerDown;
    // Only the presses start empty; the pointer and held keys carry over for sources that change
    // nothing.
    st.next.keysDown.clear();
    for (IInputSource* s : st.sources) s->Sample(frame, st.next);
    st.current.pointerDown = st.next.pointerDown;
    st.current.pointer = st.next.pointer;
    st.current.keysDown.swap(st.next.keysDown);
    // Copied, not swapped, because `next` must keep the held keys for the following frame.
    st.current.keysHeld = st.next.keysHeld;
}

const InputState& Input::current() { return S().current; }

void Input::Reset() {
    auto& st = S();
    st.sources.clear();
    st.current = InputState{};
    st.next = InputState{};
    st.previousDown = false;
}
