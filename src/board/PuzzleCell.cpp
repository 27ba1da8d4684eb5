/*
 * Builds each cell's touch square centred on its offset and tests points against it with half-open
 * edges, so squares one pitch apart share no point.
 */
#include "board/PuzzleCell.h"

#include "rules/PuzzleConst.h"

namespace {
constexpr float HalfPlace = PuzzleConst::PiecePlaceSize * 0.5f;  // half the cell pitch
static_assert(HalfPlace == 0.525f);
}  // namespace

PuzzleCell::PuzzleCell(int32_t index, int32_t gridX, int32_t gridY, Vector3 offset)
    : _index(index),
      _gridX(gridX),
      _gridY(gridY),
      _offset(offset),
      _offsetRect(offset.x - HalfPlace, offset.y - HalfPlace, PuzzleConst::PiecePlaceSize,
                  PuzzleConst::PiecePlaceSize) {}

// A cell at x 0 takes -0.525 but leaves 0.525 to the cell at 1.05.
bool PuzzleCell::ContainsPoint(Vector3 point) const {
    return point.x >= _offsetRect.x && point.x < _offsetRect.x + _offsetRect.width &&
           point.y >= _offsetRect.y && point.y < _offsetRect.y + _offsetRect.height;
}
