#pragma once
// One frame's word to the board from whatever plays it (the pointer, the bot, keys): grab a cell, slide
// the grabbed line, release it. Points are board coordinates. A frame with nothing to say is None; a
// pointer whose ray misses says nothing, and a drag in progress then waits for the next word.
#include <cstdint>

#include "platform/math/Math.h"
#include "rules/Board.h"
#include "rules/PuzzleConst.h"
#include "rules/Slide.h"

struct BoardCommand {
    enum class Kind : int32_t { None = 0, Grab = 1, Slide = 2, Release = 3 };

    Kind kind = Kind::None;
    Vector3 point{};
    // The axis of the slide; None lets the board choose it from where the point lies in the grabbed
    // cell, as it does for a finger.
    Slide::Axis axis = Slide::Axis::None;

    static BoardCommand Grab(Vector3 point) { return {Kind::Grab, point}; }
    // The centre of cell (x, y) as a point of the board's plane.
    static Vector3 CellPoint(int32_t x, int32_t y) {
        const Board::Point p = Board::CellCentre(x, y);
        return Vector3{p.x, p.y, 0.0f};
    }
    static BoardCommand GrabCell(int32_t x, int32_t y) { return Grab(CellPoint(x, y)); }
    static BoardCommand SlideTo(Vector3 point, Slide::Axis axis = Slide::Axis::None) {
        return {Kind::Slide, point, axis};
    }
    // The line of cell (x, y) drawn `places` cell pitches along `axis` (towards higher grid coordinates;
    // fractions show a line between cells).
    static BoardCommand SlideBy(int32_t x, int32_t y, Slide::Axis axis, float places) {
        const float d = places * PuzzleConst::PiecePlaceSize;
        const Vector3 along = axis == Slide::Axis::X ? Vector3{d, 0.0f, 0.0f} : Vector3{0.0f, -d, 0.0f};
        return SlideTo(CellPoint(x, y) + along, axis);
    }
    static BoardCommand Release(Vector3 point) { return {Kind::Release, point}; }
};
