#include "board/KeyFeeder.h"

#include "platform/input/Input.h"
#include "rules/Board.h"

namespace {
bool Down(KeyCode key, KeyCode pad) { return Input::GetKeyDown(key) || Input::GetKeyDown(pad); }
int32_t Wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }
}  // namespace

KeyFeeder& KeyFeeder::Instance() {
    static KeyFeeder feeder;
    return feeder;
}

void KeyFeeder::Reset() { *this = KeyFeeder{}; }

Vector3 KeyFeeder::CursorPoint() const {
    if (!_grabbed || _axis == Slide::Axis::None) return BoardCommand::CellPoint(_x, _y);
    return BoardCommand::SlideBy(_x, _y, _axis, static_cast<float>(_places)).point;
}

BoardCommand KeyFeeder::Command(const Puzzle&) {
    // No key went down and none is held: nothing moves and nothing is grabbed (most frames).
    if (!_grabbed && !Input::AnyKeyDown() && !Input::AnyKeyHeld()) return {};
    const int32_t dx =
        (Down(KeyCode::Right, KeyCode::PadRight) ? 1 : 0) - (Down(KeyCode::Left, KeyCode::PadLeft) ? 1 : 0);
    // Grid rows count downwards: Up is the row above.
    const int32_t dy =
        (Down(KeyCode::Down, KeyCode::PadDown) ? 1 : 0) - (Down(KeyCode::Up, KeyCode::PadUp) ? 1 : 0);
    const bool hold = Input::GetKey(KeyCode::Space) || Input::GetKey(KeyCode::PadA);
    if (dx != 0 || dy != 0 || hold) _used = true;

    if (!_grabbed) {
        _x = Wrap(_x + dx, Board::Width);
        _y = Wrap(_y + dy, Board::Height);
        if (!hold) return {};
        _grabbed = true;
        _axis = Slide::Axis::None;
        _places = 0;
        return BoardCommand::GrabCell(_x, _y);
    }

    if (!hold) {
        const Vector3 at = CursorPoint();
        // The cursor stays on the block it moved.
        if (_axis == Slide::Axis::X) _x = Wrap(_x + _places, Board::Width);
        if (_axis == Slide::Axis::Y) _y = Wrap(_y + _places, Board::Height);
        _grabbed = false;
        _axis = Slide::Axis::None;
        _places = 0;
        return BoardCommand::Release(at);
    }

    // The first arrow picks the line; arrows across it are ignored until the release.
    if (_axis == Slide::Axis::None) {
        if (dx != 0)
            _axis = Slide::Axis::X;
        else if (dy != 0)
            _axis = Slide::Axis::Y;
    }
    if (_axis == Slide::Axis::X) _places += dx;
    if (_axis == Slide::Axis::Y) _places += dy;
    // A whole turn round is no move at all: the count stays within one lap.
    const int32_t lap = _axis == Slide::Axis::X ? Board::Width : Board::Height;
    if (_places >= lap || _places <= -lap) _places = 0;
    if (_axis == Slide::Axis::None) return BoardCommand::SlideTo(BoardCommand::CellPoint(_x, _y));
    return BoardCommand::SlideBy(_x, _y, _axis, static_cast<float>(_places));
}
