#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/input/TextInput.h"
#include "platform/io/Files.h"

namespace {
// The whole token must be consumed, so "1.5x" fails because strtof stops at the x. "inf" and "nan"
// do parse and are turned away by the isfinite check.
bool ToFloat(const std::string& tok, float& out) {
    char* end = nullptr;
    out = std::strtof(tok.c_str(), &end);
    return !tok.empty() && end == tok.c_str() + tok.size() && std::isfinite(out);
}
}  // namespace

bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error) {
    std::vector<ScriptedEvent> out;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    std::vector<std::string> tok;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        tok.clear();
        std::istringstream in(line);
        for (std::string t; in >> t;) tok.push_back(t);
        if (tok.empty()) continue;  // blank or comment

        ScriptedEvent e;
        char* end = nullptr;
        long frame = std::strtol(tok[0].c_str(), &end, 10);
        if (end != tok[0].c_str() + tok[0].size() || frame < 1 || frame > 1000000000)
            return fail("'" + tok[0] + "' is not a frame number (1 or more)");
        e.frame = static_cast<int>(frame);
        if (tok.size() < 2) return fail("missing event after the frame number");
        const std::string& verb = tok[1];
        size_t args = tok.size() - 2;
        auto position = [&]() {
            e.hasPosition = true;
            return ToFloat(tok[2], e.position.x) && ToFloat(tok[3], e.position.y);
        };
        if (verb == "down" || verb == "move") {
            e.kind = verb == "down" ? ScriptedEvent::Kind::Down : ScriptedEvent::Kind::Move;
            if (args != 2 || !position()) return fail(verb + " needs X Y");
        } else if (verb == "up") {
            e.kind = ScriptedEvent::Kind::Up;
            if (args != 0 && (args != 2 || !position())) return fail("up takes nothing or X Y");
        } else if (verb == "key" || verb == "press" || verb == "release") {
            e.kind = verb == "key"     ? ScriptedEvent::Kind::Key
                     : verb == "press" ? ScriptedEvent::Kind::Press
                                       : ScriptedEvent::Kind::Release;
            if (args != 1) return fail(verb + " needs one key name");
            e.key = KeyFromName(tok[2]);
            if (e.key == KeyCode::None) return fail("unknown key '" + tok[2] + "'");
        } else if (verb == "text") {
            e.kind = ScriptedEvent::Kind::Text;
            if (args != 1 || tok[2].size() > 64) return fail("text needs one word of at most 64 bytes");
            e.text = tok[2];
        } else {
            return fail("unknown event '" + verb + "' (down, move, up, key, press, release or text)");
        }
        out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    // A press released in its own frame would never be seen.
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].kind != ScriptedEvent::Kind::Down) continue;
        for (size_t k = i + 1; k < out.size() && out[k].frame == out[i].frame; ++k)
            if (out[k].kind == ScriptedEvent::Kind::Up) {
                error = "frame " + std::to_string(out[i].frame) +
                        ": the pointer goes down and up in the same frame";
                return false;
            }
    }
    events = std::move(out);
    return true;
}

std::string FormatInputEvent(const ScriptedEvent& e) {
    char buf[96];
    switch (e.kind) {
        case ScriptedEvent::Kind::Down:
            std::snprintf(buf, sizeof buf, "%d down %.9g %.9g", e.frame, static_cast<double>(e.position.x),
                          static_cast<double>(e.position.y));
            break;
        case ScriptedEvent::Kind::Move:
            std::snprintf(buf, sizeof buf, "%d move %.9g %.9g", e.frame, static_cast<double>(e.position.x),
                          static_cast<double>(e.position.y));
            break;
        case ScriptedEvent::Kind::Up:
            if (e.hasPosition)
                std::snprintf(buf, sizeof buf, "%d up %.9g %.9g", e.frame, static_cast<double>(e.position.x),
                              static_cast<double>(e.position.y));
            else
                std::snprintf(buf, sizeof buf, "%d up", e.frame);
            break;
        case ScriptedEvent::Kind::Key:
            std::snprintf(buf, sizeof buf, "%d key %s", e.frame, KeyName(e.key));
            break;
        case ScriptedEvent::Kind::Press:
            std::snprintf(buf, sizeof buf, "%d press %s", e.frame, KeyName(e.key));
            break;
        case ScriptedEvent::Kind::Release:
            std::snprintf(buf, sizeof buf, "%d release %s", e.frame, KeyName(e.key));
            break;
        case ScriptedEvent::Kind::Text:
            return std::to_string(e.frame) + " text " + e.text;
    }
    return buf;
}

bool ScriptedInput::Load(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error) {
    std::string text, why;
    if (Files::ReadAll(path, MaxFileSize, text, &why) != Files::ReadResult::Ok) {
        error = "cannot read " + path + ": " + why;
        return false;
    }
    if (!ParseInputScript(text, events, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

void ScriptedInput::Sample(int frame, InputState& state) {
    // Frames are never skipped, but a late start still plays everything due.
    while (_next < _events.size() && _events[_next].frame <= frame) {
        const ScriptedEvent& e = _events[_next++];
        if (e.hasPosition) state.pointer = Vector3{e.position.x, e.position.y, 0.0f};
        switch (e.kind) {
            case ScriptedEvent::Kind::Down:
                state.pointerDown = true;
                break;
            case ScriptedEvent::Kind::Up:
                state.pointerDown = false;
                break;
            case ScriptedEvent::Kind::Move:
                break;
            case ScriptedEvent::Kind::Key:
                state.keysDown.push_back(e.key);
                break;
            case ScriptedEvent::Kind::Press:
                state.keysDown.push_back(e.key);
                if (std::find(state.keysHeld.begin(), state.keysHeld.end(), e.key) == state.keysHeld.end())
                    state.keysHeld.push_back(e.key);
                break;
            case ScriptedEvent::Kind::Release:
                state.keysHeld.erase(std::remove(state.keysHeld.begin(), state.keysHeld.end(), e.key),
                                     state.keysHeld.end());
                break;
            case ScriptedEvent::Kind::Text:
                TextInput::Insert(e.text);
                break;
        }
    }
}

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::string& path) {
    Close();
    if (!_file.Open(path)) return false;
    _file.Write(
        "# LoopBurst input recording: FRAME down X Y | FRAME move X Y | FRAME up [X Y] | FRAME key NAME |"
        " FRAME press NAME | FRAME release NAME\n");
    // The baseline is a raised pointer at the origin with no keys held. A pointer already down
    // when recording starts is therefore written as a down on the first sample.
    _down = false;
    _held.clear();
    _position = {};
    return true;
}

bool InputRecorder::Close() { return _file.Close(); }

void InputRecorder::Line(const ScriptedEvent& e) {
    _file.Write(FormatInputEvent(e));
    _file.Write("\n");
}

void InputRecorder::Sample(int frame, InputState& state) {
    if (!_file.isOpen()) return;
    auto write = [&](ScriptedEvent::Kind kind, bool withPosition) {
        ScriptedEvent e;
        e.frame = frame;
        e.kind = kind;
        e.hasPosition = withPosition;
        e.position = {state.pointer.x, state.pointer.y};
        Line(e);
    };
    // At most one pointer line is written per frame. If the pointer was up and is now down at (10,
    // 20) in frame 7, the line is "7 down 10 20", with no separate move.
    bool moved = !(state.pointer == _position);
    if (state.pointerDown && !_down)
        write(ScriptedEvent::Kind::Down, true);
    else if (!state.pointerDown && _down)
        write(ScriptedEvent::Kind::Up, moved);
    else if (state.pointerDown && moved)
        write(ScriptedEvent::Kind::Move, true);
    // Where the pointer hovers while up matters to nothing in the game; the next press carries it.
    auto held = [](const std::vector<KeyCode>& keys, KeyCode k) {
        return std::find(keys.begin(), keys.end(), k) != keys.end();
    };
    auto writeKey = [&](ScriptedEvent::Kind kind, KeyCode k) {
        ScriptedEvent e;
        e.frame = frame;
        e.kind = kind;
        e.key = k;
        Line(e);
    };
    // Releases first: a key let go and pressed again between two frames comes out as up, then down.
    for (KeyCode k : _held)
        if (!held(state.keysHeld, k)) writeKey(ScriptedEvent::Kind::Release, k);
    // Press is written only for a key that is held now and was not held at the last sample. A key
    // tapped between frames, or one going down again while still listed as held, becomes a plain
    // key line, which playback reports without changing what is held.
    for (KeyCode k : state.keysDown)
        writeKey(held(state.keysHeld, k) && !held(_held, k) ? ScriptedEvent::Kind::Press
                                                            : ScriptedEvent::Kind::Key,
                 k);
    // Updated last, since the comparisons above need the previous sample's values.
    _held = state.keysHeld;
    _down = state.pointerDown;
    _position = state.pointer;
}
