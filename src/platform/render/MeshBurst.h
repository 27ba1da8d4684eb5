#pragma once
// Bursts a block into small cube fragments that fly apart and vanish.
//
// The fragments are made once, when the component is created, under a holder object of their own at the
// scene root (so deactivating the burst object never hides them); a burst allocates nothing. Burst takes
// the target's current material colour, deactivates the target object and shows the fragments around the
// target's world position; they spin, fall a little and shrink away, and are all hidden `lifetime` seconds
// (scaled game time) after the burst. The holder is destroyed with the component. While the application
// draws nothing (headless, no pictures) no fragments are made and a burst only deactivates the target.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class GameObject;
class MeshBurstFragments;

class MeshBurst : public Component {
public:
    // Settings of the look, read at burst time (fragmentCount only when the fragments are made).
    int fragmentCount = 9;      // the first square number of them tile the block's face
    float fragmentSize = 0.3f;  // edge of a fragment, relative to the block's size
    float speed = 3.2f;         // initial outward speed in world units per second (randomised +-40%)
    float upwardBias = 1.2f;    // extra initial speed upwards
    float towardCamera = 0.6f;  // extra initial speed towards the viewer (-z)
    float gravity = 9.0f;       // world units per second squared, downwards
    float spin = 540.0f;        // maximal spin in degrees per second

    void SetLifetime(float seconds) { _lifetime = seconds; }
    float lifetime() const { return _lifetime; }

    // Bursts the component's own object.
    void Burst();
    // Bursts `target` (null: the component's own object).
    void Burst(GameObject* target);
    // True from a burst until its fragments are gone.
    bool IsBursting() const;

    // The holder of the fragments (for tests and debugging); null before the component is created.
    GameObject* fragmentHolder() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void EnsureFragments();
    float Rand01();

    float _lifetime = 0.6f;
    GameObject* _holder = nullptr;
    WeakRef<MeshBurstFragments> _driver;
    uint32_t _rng = 1;
};
