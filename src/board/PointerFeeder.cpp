#include "board/PointerFeeder.h"

#include "platform/math/Camera.h"
#include "platform/math/Physics.h"
#include "services/SimpleTouchManager.h"

BoardCommand PointerFeeder::Command(const Puzzle&) {
    SimpleTouchManager* touch = SimpleTouchManager::Instance();
    Camera* camera = Camera::main();
    if (!touch || !camera) return {};
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(touch->GetPosition()), hit)) return {};
    // Hit points on the touch plane are board coordinates: the board sits at the world origin.
    if (touch->IsTrigger()) return BoardCommand::Grab(hit.point);
    if (touch->IsPush()) return BoardCommand::SlideTo(hit.point);
    return BoardCommand::Release(hit.point);
}
