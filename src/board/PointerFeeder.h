#pragma once
// The pointer as a feeder of board commands: the touch manager's position cast from the main camera onto
// the board's touch plane. A press is a grab, a held frame a slide, a frame with the pointer up a
// release; a frame whose ray hits nothing says nothing.
#include "board/BoardControls.h"
#include "platform/math/InverseCache.h"

class PointerFeeder : public BoardControls::IFeeder {
public:
    BoardCommand Command(const Puzzle& board) override;

private:
    InverseCache _toBoard;  // the board stands still through a drag
};
