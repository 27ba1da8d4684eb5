// The camera's screen mapping and the ray cast agree: a ray through the screen point of a world point
// hits the collider standing there, and known points land on known pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/math/Physics.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"

namespace {
class CameraTest : public ::testing::Test {
protected:
    // The portrait size gives an aspect of 0.5625, so a mix-up of width and height shows in the
    // results. The scene's loader is empty, which leaves the objects to the tests.
    void SetUp() override {
        Engine::Reset();
        Screen::SetSize(450, 800);
        SceneManager::Register("CameraTest", [](Scene&) {});
        SceneManager::LoadScene("CameraTest");
    }
    // The screen size is static and outlives the test, so it is set back here.
    void TearDown() override {
        Engine::Reset();
        Screen::SetSize(750, 1334);
    }
    // Both lens settings are filled in whatever the projection. An orthographic size of 5 is half
    // the view height, so 10 units span 800 pixels, 80 pixels a unit.
    Camera* MakeCamera(bool ortho, Vector3 position, Vector3 euler) {
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetLocalPosition(position);
        o->transform()->SetLocalEulerAngles(euler);
        auto* cam = o->AddComponent<Camera>();
        cam->orthographic = ortho;
        cam->fieldOfView = 60.0f;
        cam->orthographicSize = 5.0f;
        return cam;
    }
};

struct RayCase {
    const char* name;
    bool ortho;
    Vector3 cameraPosition;
    Vector3 cameraEuler;
    std::vector<Vector3> points;  // far enough apart that no box hides another
};

TEST_F(CameraTest, RayThroughScreenPointOfWorldPointHitsColliderThere) {
    const RayCase cases[] = {
        {"perspective", false, {0, 0, -10}, {0, 0, 0}, {{0, 0, 0}, {2, 3, 1}, {-1.5f, -4, 4}, {2, -2, -3}}},
        {"perspective turned", false, {1, 2, -8}, {15, -20, 5}, {{0, 0, 0}, {-2, 1, 2}, {1, -1, -2}}},
        {"orthographic", true, {0, 0, -10}, {0, 0, 0}, {{0, 0, 0}, {2, 4, 3}, {-2.5f, -3, 1}}},
        {"orthographic turned", true, {3, 5, -6}, {30, -25, 0}, {{0, 0, 0}, {1.5f, -1, 2}, {-2, 1, -1}}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes left from the previous case could catch this case's rays, so each case starts from
        // a fresh engine and sets its scene up again.
        Engine::Reset();
        SceneManager::Register("CameraTest", [](Scene&) {});
        SceneManager::LoadScene("CameraTest");
        Camera* cam = MakeCamera(c.ortho, c.cameraPosition, c.cameraEuler);
        // Kept in the order of the points, so boxes[i] is the collider a ray through points[i]
        // must hit.
        std::vector<BoxCollider*> boxes;
        for (Vector3 p : c.points) {
            GameObject* o = GameObject::Create("Box");
            o->transform()->SetLocalPosition(p);
            auto* box = o->AddComponent<BoxCollider>();
            box->size = {0.5f, 0.5f, 0.5f};
            boxes.push_back(box);
        }
        for (size_t i = 0; i < c.points.size(); ++i) {
            Vector3 sp = cam->WorldToScreenPoint(c.points[i]);
            RaycastHit hit;
            // Fatal, because the checks below read hit, which a miss would leave without a result.
            ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(sp), hit)) << "point " << i;
            EXPECT_EQ(hit.collider, boxes[i]) << "point " << i;
            // The ray stops at the box's surface, not its centre. The farthest surface point is a
            // corner, at 0.25 * sqrt(3) = 0.433, so 0.45 admits any true hit.
            EXPECT_LT((hit.point - c.points[i]).Magnitude(), 0.45f) << "point " << i;
        }
    }
}

TEST_F(CameraTest, WorldToScreenPointOfKnownPoints) {
    // At depth 10 the upper edge of the view is 10 * 0.577 = 5.77 units up, and the side edges are
    // 5.77 * 0.5625 = 3.25 units out.
    const float t = std::tan(30.0f * Mathf::Deg2Rad);  // half the vertical field of view
    const float aspect = 450.0f / 800.0f;
    struct Case {
        const char* name;
        bool ortho;
        // Screen y grows upwards, and screen z is the distance along the view direction: a camera
        // at z = -10 sees a point at z = 3 with depth 13. Turned 90 degrees about y, the camera
        // looks along +x and has -z on its right.
        Vector3 cameraPosition, cameraEuler, world, screen;
    } cases[] = {
        {"centre", false, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {225, 400, 10}},
        {"top edge", false, {0, 0, 0}, {0, 0, 0}, {0, 10 * t, 10}, {225, 800, 10}},
        {"left edge", false, {0, 0, 0}, {0, 0, 0}, {-10 * t * aspect, 0, 10}, {0, 400, 10}},
        {"camera moved", false, {3, -2, -5}, {0, 0, 0}, {3, -2 + 5 * t, 0}, {225, 800, 5}},
        {"looking along +x", false, {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, {225, 400, 10}},
        {"looking along +x, right edge",
         false,
         {0, 0, 0},
         {0, 90, 0},
         {10, 0, -10 * t * aspect},
         {450, 400, 10}},
        {"ortho top", true, {0, 0, -10}, {0, 0, 0}, {0, 5, 0}, {225, 800, 10}},
        {"ortho bottom-left", true, {0, 0, -10}, {0, 0, 0}, {-5 * aspect, -5, 3}, {0, 0, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera(c.ortho, c.cameraPosition, c.cameraEuler);
        Vector3 sp = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(sp.x, c.screen.x, 0.05f);
        EXPECT_NEAR(sp.y, c.screen.y, 0.05f);
        EXPECT_NEAR(sp.z, c.screen.z, 1e-3f);
        GameObject::Destroy(cam->gameObject());
        // No frame is stepped in this test, so the end-of-frame work is run by hand before the
        // next case makes its camera.
        SceneManager::ProcessEndOfFrame();
    }
}
}  // namespace
