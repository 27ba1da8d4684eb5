#include "platform/app/BackRequest.h"

#include <utility>

#include "platform/app/AppRunner.h"

namespace {
// Taps handed to the next frame's input.
class Taps : public IInputSource {
public:
    void Sample(int, InputState& state) override {
        for (KeyCode k : pending) state.keysDown.push_back(k);
        pending.clear();
    }
    std::vector<KeyCode> pending;
};

struct Handler {
    std::function<bool()> wanted;
    KeyCode key = KeyCode::None;
    Taps taps;
    bool added = false;
};
Handler& H() {
    static Handler h;
    return h;
}
}  // namespace

void BackRequest::SetHandler(std::function<bool()> wanted, KeyCode key) {
    H().wanted = std::move(wanted);
    H().key = key;
}

bool BackRequest::Offer() {
    Handler& h = H();
    if (!h.wanted || h.key == KeyCode::None || !h.wanted()) return false;
    if (!h.added) {
        AppRunner::AddInputSource(&h.taps);
        h.added = true;
    }
    h.taps.pending.push_back(h.key);
    return true;
}
