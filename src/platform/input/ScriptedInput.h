#pragma once
// Scripted input and its recorder. A script is text, one event per line ('#' starts a comment):
//   FRAME down X Y     pointer goes down at (X, Y)
//   FRAME move X Y     pointer moves to (X, Y), held or not
//   FRAME up [X Y]     pointer goes up (moving to (X, Y) first when given)
//   FRAME key NAME     a key is tapped: down in this frame, not held (names of KeyName: escape, backspace,
//                      return, space, left, ..., pad_a, pad_b, pad_start, pad_up, ...)
//   FRAME press NAME   a key goes down and stays held
//   FRAME release NAME a held key goes up
// FRAME is the 1-based frame whose input the event is. Coordinates are game-screen pixels, origin
// bottom-left. Events of one frame apply in file order; a press and its release need different frames
// (the frame would only ever see the last state, so the press would be lost).
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/io/OutputFile.h"

struct ScriptedEvent {
    enum class Kind { Down, Move, Up, Key, Press, Release, Text };
    int frame = 0;
    Kind kind = Kind::Move;
    bool hasPosition = false;
    Vector2 position{};
    KeyCode key = KeyCode::None;
    std::string text;  // Text: typed into the open text field
    bool operator==(const ScriptedEvent&) const = default;
};

// Parses a whole script; on failure returns false with "line N: what" in `error`. Events come out in
// frame order (stable within a frame).
bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error);
// One line of the format, without a newline.
std::string FormatInputEvent(const ScriptedEvent& e);

// Feeds a parsed script into Input, frame by frame.
class ScriptedInput : public IInputSource {
public:
    explicit ScriptedInput(std::vector<ScriptedEvent> events) : _events(std::move(events)) {}
    // Reads and parses a file; false with a message when it cannot (not a regular file, too large, bad
    // lines).
    static constexpr std::size_t MaxFileSize = 64 * 1024 * 1024;
    static bool Load(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error);
    void Sample(int frame, InputState& state) override;
    bool finished() const { return _next >= _events.size(); }

private:
    std::vector<ScriptedEvent> _events;
    size_t _next = 0;
};

// Writes the input every frame ends up with (whatever sources made it) as a script. Add it as the last
// source, so it sees the final state.
class InputRecorder : public IInputSource {
public:
    InputRecorder() = default;
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    bool Open(const std::string& path);
    void Sample(int frame, InputState& state) override;
    // True when the whole recording reached the file.
    bool Close();
    // False once a write failed; error() says why.
    bool ok() const { return _file.ok(); }
    const std::string& error() const { return _file.error(); }
    bool readerGone() const { return _file.readerGone(); }

private:
    void Line(const ScriptedEvent& e);
    OutputFile _file;
    std::vector<KeyCode> _held;
    bool _down = false;
    Vector3 _position{};
};
