#pragma once
// The piece template and the board's mirror view.
//
//   "PuzzlePiece"  PuzzlePiece                 <- the pooled object; its position is the drawn position
//     "View"       MeshRenderer (cube), MeshBurst, PuzzlePieceView
//       "BombMark" SpriteRenderer (spinning decal, shown on bombs only)
//
// The view sits on a child because a burst switches the view's own object off; were that the pooled
// object, the pool would count a piece still lying in its cell as free.
#include "platform/objects/Prefab.h"

class PuzzlePieceView;
class Transform;
struct Sprite;
struct Texture;

Prefab PuzzlePiecePrefab();
// A second drawable block with no piece and no burst, for the wrapped-round copy of a sliding piece.
PuzzlePieceView* CreatePuzzlePieceMirrorView(Transform* parent);
// The generated bomb mark (a dark round bomb with a lit fuse).
const Sprite* PuzzleBombMarkSprite();
// The face of a block, multiplied into its colour: a rounded square with a bevel lit from the upper left,
// a soft gloss towards the top and edges that fade out over a texel or two (smooth on both renderers).
// `brightness` scales the whole face; the decor cubes use it dimmed, to stay in the shade. (The pieces
// themselves are bevelled by their mesh renderer, which costs the software path nothing per pixel.)
Texture* PuzzleBlockFaceTexture(float brightness = 1.0f);
