#include "board/PointerFeeder.h"

#include "board/Puzzle.h"
#include "platform/math/Camera.h"
#include "platform/math/Physics.h"
#include "platform/objects/Transform.h"
#include "services/SimpleTouchManager.h"

BoardCommand PointerFeeder::Command(const Puzzle& board) {
    SimpleTouchManager* touch = SimpleTouchManager::Instance();
    // Pointer up, no press and no drag: whatever the ray would hit, the board does nothing with it.
    if (!touch || (!touch->IsTrigger() && !touch->IsPush() && !board.IsTouching())) return {};
    Camera* camera = Camera::main();
    if (!camera) return {};
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(touch->GetPosition()), hit)) return {};
    // The board reads touches in its own coordinates, wherever the scene stands it.
    const Vector3 point =
        _toBoard.Inverse(board.transform()->localToWorldMatrix()).MultiplyPoint3x4(hit.point);
    if (touch->IsTrigger()) return BoardCommand::Grab(point);
    if (touch->IsPush()) return BoardCommand::SlideTo(point);
    return BoardCommand::Release(point);
}
