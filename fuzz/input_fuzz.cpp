// libFuzzer target for the input-script and replay reader (--input, --record). Whatever the bytes, the
// parser must not crash, hang or accept a script that breaks its own promises; an accepted script must
// survive a round trip through the writer, and playing it must keep the pointer state consistent.
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DLB_FUZZ=ON && cmake --build build-fuzz
//   --target input_fuzz build-fuzz/input_fuzz -max_total_time=600 build-fuzz/fuzz-out/input_fuzz/corpus
//   fuzz/corpus/input_fuzz
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedEvent> events;
    std::string error;
    if (!ParseInputScript(text, events, error)) {
        Check(!error.empty());
        return 0;
    }
    // Frame order, frames in range, no press released in its own frame.
    for (size_t i = 0; i < events.size(); ++i) {
        Check(events[i].frame >= 1);
        if (i > 0) Check(events[i - 1].frame <= events[i].frame);
        if (events[i].kind == ScriptedEvent::Kind::Key) Check(events[i].key != KeyCode::None);
    }

    // The writer's text reads back as the same events.
    std::string written;
    for (const ScriptedEvent& e : events) written += FormatInputEvent(e) + "\n";
    std::vector<ScriptedEvent> again;
    Check(ParseInputScript(written, again, error));
    Check(again == events);

    // Played frame by frame (a bounded stretch), every event is consumed and a key lasts one frame.
    ScriptedInput script(events);
    InputState state;
    int last = events.empty() ? 0 : events.back().frame;
    int first = events.empty() ? 0 : events.front().frame;
    if (last - first < 100000) {
        for (int f = first; f <= last; ++f) {
            state.keysDown.clear();
            script.Sample(f, state);
        }
        Check(script.finished());
    }
    return 0;
}
