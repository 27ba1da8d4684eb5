#pragma once
// The keyboard and game controllers as a feeder of board commands, through a cursor cell. Arrows (or the
// D-pad) move the cursor, wrapping round at the edges. Holding Space (or A) grabs the cursor's row or
// column; then each arrow slides the line one place along the first arrow's axis, wrapping round as a
// drag does, and letting go releases it exactly where a finger would let go of a whole-place drag. The
// cursor then rides on with the block it grabbed. The board never sees a key: only these commands.
#include <cstdint>

#include "board/BoardControls.h"
#include "platform/math/Math.h"
#include "rules/Slide.h"

class KeyFeeder : public BoardControls::IFeeder {
public:
    // The one that the game scene adds to the board's controls.
    static KeyFeeder& Instance();

    BoardCommand Command(const Puzzle& board) override;
    // A fresh cursor in the middle of a new board, shown again only once a key is used.
    void Reset();

    int32_t GetCursorX() const { return _x; }
    int32_t GetCursorY() const { return _y; }
    bool IsGrabbed() const { return _grabbed; }
    Slide::Axis GetAxis() const { return _axis; }
    int32_t GetPlaces() const { return _places; }
    // Whether a key has played this board (the cursor is drawn from then on).
    bool IsUsed() const { return _used; }
    // Where the cursor is drawn, in board coordinates: on its cell, or with the grabbed line.
    Vector3 CursorPoint() const;

private:
    int32_t _x = 2;
    int32_t _y = 3;
    bool _grabbed = false;
    Slide::Axis _axis = Slide::Axis::None;
    int32_t _places = 0;
    bool _used = false;
};
