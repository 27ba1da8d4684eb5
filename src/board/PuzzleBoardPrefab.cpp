/*
 * Builds the board object, wires the piece template and the mirror view into it, and adds a thin
 * collider for the touch ray. Initialize is not called here, so the board comes back wired but not
 * yet set up.
 */
#include "board/PuzzleBoardPrefab.h"

#include "board/Puzzle.h"
#include "pieces/PuzzlePiecePrefab.h"
#include "platform/math/Physics.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "rules/PuzzleConst.h"

namespace {
constexpr float TouchPlaneSize = 60.0f;  // covers any screen the camera can show
constexpr float TouchPlaneThickness = 0.01f;
}  // namespace

Puzzle* CreatePuzzleBoard(Transform* parent) {
    // Stays paired with EndBatch; an early return in between would leave the batch open.
    SceneManager::BeginBatch();
    GameObject* root = GameObject::Create("Puzzle", parent);
    auto* puzzle = root->AddComponent<Puzzle>();
    puzzle->SetPuzzlePiecePrefab(PuzzlePiecePrefab());
    puzzle->SetPuzzlePieceMirrorView(CreatePuzzlePieceMirrorView(root->transform()));

    GameObject* plane = GameObject::Create("TouchPlane", root->transform());
    auto* box = plane->AddComponent<BoxCollider>();
    // Centred on the board: x from -3.15 to 3.15, y from -0.525 to 6.825.
    const float centreY = PuzzleConst::OffsetY * 0.5f;
    // With centreY at 3.15 the 60-unit square spans y from -26.85 to 33.15.
    box->center = Vector3{0.0f, centreY, 0.0f};
    box->size = Vector3{TouchPlaneSize, TouchPlaneSize, TouchPlaneThickness};
    SceneManager::EndBatch();
    return puzzle;
}
