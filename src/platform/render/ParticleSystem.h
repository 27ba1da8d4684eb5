#pragma once
// A one-shot particle system: Play emits `emitCount` particles at once from the object's position; they
// fly outwards, slow down, fall a little, change colour and size and fade, and the system stops by itself
// once the last one has died. Particles are pre-made sprite objects under the system's object (made when
// the component is created, more on a later Play with a larger emitCount) and simulated in the object's
// local space, so playing allocates nothing. While the application draws nothing the particles are
// simulated (their lives still end the system) but have no objects.
//
// Time: with `useAutoUpdate` (default) the system advances itself in its per-frame step by the scaled
// frame time, so it stands still during pause. A driver that wants other time (ParticleForceUpdate:
// real time) clears `useAutoUpdate` and calls Simulate itself every frame.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class GameObject;
class SpriteRenderer;
struct Sprite;

class ParticleSystem : public Component {
public:
    // Settings, read at Play (emitCount: particles are made for the largest count seen).
    int emitCount = 16;
    float lifetimeMin = 0.35f, lifetimeMax = 0.6f;  // seconds
    float speedMin = 1.5f, speedMax = 4.0f;         // world units per second, outwards in the xy plane
    float shapeRadius = 0.15f;                      // particles start within this radius
    float damping = 3.0f;                           // speed lost per second, as a fraction
    float gravity = 3.0f;                           // downwards, units per second squared
    float startSize = 0.35f, endSize = 0.05f;       // world units (sprite size times scale)
    Color startColorA{1.0f, 1.0f, 1.0f, 1.0f};      // each particle starts between A and B
    Color startColorB{1.0f, 0.9f, 0.5f, 1.0f};
    Color endColor{1.0f, 0.6f, 0.2f, 0.0f};  // reached at the end of a particle's life
    bool additive = true;
    int sortingOrder = 20;
    const Sprite* sprite = nullptr;  // null: DefaultSprite()
    bool useAutoUpdate = true;

    // A soft round dot, white on transparent.
    static const Sprite* DefaultSprite();

    // Starts a new burst unless one is playing.
    void Play();
    // Stops at once and hides every particle.
    void Stop();
    // True from Play until the last particle of the burst has died.
    bool IsPlaying() const { return _playing; }
    // Advances by `dt` seconds. With `restart` a new burst begins first (whether or not one was playing);
    // otherwise a stopped system stays as it is. `withChildren` advances the systems below this one too.
    void Simulate(float dt, bool withChildren = true, bool restart = false);

    int aliveCount() const;
    float time() const { return _time; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Particle {
        GameObject* object = nullptr;
        SpriteRenderer* renderer = nullptr;
        Vector3 position{};
        Vector3 velocity{};
        Color startColor{};
        float age = 0.0f;
        float life = 0.0f;
        float rotation = 0.0f;
        float rotationSpeed = 0.0f;
        bool alive = false;
    };

    void Emit();
    void Advance(float dt);
    void Apply(Particle& p);
    void EnsureParticles(int count);
    float Rand01();

    std::vector<Particle> _particles;
    std::vector<ParticleSystem*> _childSystems;  // scratch for Simulate with children
    bool _playing = false;
    float _time = 0.0f;
    uint32_t _rng = 0x9E3779B9u;
};
