#pragma once
// One grid position of the board: where it is, its touch square and the piece it holds right now.
#include <cstdint>

#include "platform/math/Math.h"

class PuzzlePiece;

class PuzzleCell {
public:
    PuzzleCell(int32_t index, int32_t gridX, int32_t gridY, Vector3 offset);

    int32_t GetIndex() const { return _index; }
    int32_t GetGridX() const { return _gridX; }
    int32_t GetGridY() const { return _gridY; }
    Vector3 GetOffset() const { return _offset; }
    Rect GetOffsetRect() const { return _offsetRect; }

    PuzzlePiece* Piece() const { return _piece; }
    void SetPiece(PuzzlePiece* piece) { _piece = piece; }

    // Visited mark of the match search.
    void Checked() { _check = true; }
    void Unchecked() { _check = false; }
    bool IsCheck() const { return _check; }

    // Left and bottom edges belong to the cell, right and top edges to its neighbours; z is ignored.
    bool ContainsPoint(Vector3 point) const;

private:
    int32_t _index;
    int32_t _gridX;
    int32_t _gridY;
    Vector3 _offset;
    Rect _offsetRect;
    PuzzlePiece* _piece = nullptr;
    bool _check = false;
};
