#pragma once
// The board's object as the game scene sets it up:
//
//   "Puzzle"               Puzzle (with the piece template wired in); parent of every piece
//     "PuzzlePieceMirror"  the wrap-round mirror view (hidden)
//     "TouchPlane"         BoxCollider the touch ray hits
//
// Touch hit points are read as board coordinates, so the board object must sit at the world origin
// without rotation or scale. The touch plane lies in the cells' plane and reaches far past the board, so
// a drag that leaves the board still gets hit points and its release is handled at once.
class Puzzle;
class Transform;

Puzzle* CreatePuzzleBoard(Transform* parent = nullptr);
