// Screen points to rays and back, and the nearest-hit ray cast the board's touch relies on.
#include <cmath>
#include <functional>
#include <string>

#include "EngineFixture.h"
#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/math/Physics.h"

namespace {
// The camera stands 10 units in front of the plane z = 0 and looks along positive z, so the world
// origin lies at the screen's centre at depth 10.
Camera* MakeCamera(bool orthographic) {
    GameObject* o = GameObject::Create("camera");
    o->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    auto* cam = o->AddComponent<Camera>();
    cam->orthographic = orthographic;
    return cam;
}
// The collider keeps its default size, which reaches 0.5 from the centre along z; the expected hit
// points depend on that.
BoxCollider* MakeBox(const char* name, Vector3 pos) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(pos);
    return o->AddComponent<BoxCollider>();
}
}  // namespace

TEST_F(EngineTest, ScreenPointsAndWorldPointsMapOntoEachOther) {
    Screen::SetSize(750, 1334);
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        // Clears the camera of the previous projection, so that the main camera can only be the
        // one made next.
        Engine::Reset();
        Camera* cam = MakeCamera(ortho);
        EXPECT_EQ(Camera::main(), cam);
        Vector3 centre = cam->WorldToScreenPoint({0.0f, 0.0f, 0.0f});
        EXPECT_NEAR(centre.x, 375.0f, 1e-3f);
        EXPECT_NEAR(centre.y, 667.0f, 1e-3f);
        EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
        // The two points lie at depths 10 and 15, on opposite sides of the centre, so a mistake in
        // scale or sign shows up.
        for (Vector3 world : {Vector3{1.0f, 2.0f, 0.0f}, Vector3{-3.0f, -4.0f, 5.0f}}) {
            Vector3 screen = cam->WorldToScreenPoint(world);
            Ray ray = cam->ScreenPointToRay(screen);
            Vector3 toWorld = world - ray.origin;
            float along = Vector3::Dot(toWorld, ray.direction);
            // Taking away the part of the vector that runs along the ray leaves the distance from
            // point to ray. This relies on the direction having length 1.
            EXPECT_LT((toWorld - ray.direction * along).Magnitude(), 1e-3f);  // the ray passes through it
            EXPECT_GT(along, 0.0f);
            // The z of the screen point carries the depth, without which a perspective camera
            // could not find the way back.
            Vector3 back = cam->ScreenToWorldPoint(screen);
            EXPECT_NEAR(back.x, world.x, 1e-3f);
            EXPECT_NEAR(back.y, world.y, 1e-3f);
        }
    }
    Engine::Reset();
    Camera* cam = MakeCamera(true);
    // orthographicSize is half the visible height, so a point that far above the centre lands on
    // the full screen height, with y counted from the bottom.
    EXPECT_NEAR(cam->WorldToScreenPoint({0.0f, cam->orthographicSize, 0.0f}).y, 1334.0f, 1e-2f);  // top edge
}

// Each row changes only the near box. No frame runs between the change and the cast, so switching
// off, destroying or flattening must take effect at once.
TEST_F(EngineTest, RaycastReturnsTheNearestLiveCollider) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider& near)> change;
        const char* hit;  // null: nothing hit
        float maxDistance;
    };
    const Case cases[] = {
        {"nearest wins", [](BoxCollider&) {}, "near", INFINITY},
        {"inactive object skipped", [](BoxCollider& b) { b.gameObject()->SetActive(false); }, "far",
         INFINITY},
        {"disabled collider skipped", [](BoxCollider& b) { b.SetEnabled(false); }, "far", INFINITY},
        {"destroyed collider skipped", [](BoxCollider& b) { GameObject::Destroy(b.gameObject()); }, "far",
         INFINITY},
        {"flattened to nothing",
         [](BoxCollider& b) {
             b.transform()->SetLocalScale({0, 0, 0});
         },
         "far", INFINITY},
        {"beyond the distance", [](BoxCollider&) {}, nullptr, 5.0f},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::Reset();
        // The far box is made first, so a cast that simply returned the first collider made would
        // fail.
        MakeBox("far", {0.0f, 0.0f, 20.0f});
        BoxCollider* near = MakeBox("near", {0.0f, 0.0f, 10.0f});
        tc.change(*near);
        RaycastHit hit;
        bool any = Physics::Raycast(Ray{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, hit, tc.maxDistance);
        ASSERT_EQ(any, tc.hit != nullptr);
        if (!any) continue;
        EXPECT_EQ(hit.collider->gameObject()->name(), tc.hit);
        // The ray starts at the origin and runs along z with length 1, so the distance equals the
        // z of the hit point.
        EXPECT_NEAR(hit.distance, hit.point.z, 1e-4f);
        // The hit is on the face turned to the ray, half a unit before the centre: 10 - 0.5 or 20
        // - 0.5.
        EXPECT_NEAR(hit.point.z, std::string(tc.hit) == "near" ? 9.5f : 19.5f, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
    }
}
