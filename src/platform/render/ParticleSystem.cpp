/*
 * Runs bursts of particles through a pool of child sprite objects. Emit gives the first emitCount
 * slots random start values, Advance ages and moves them, and Apply writes the result to a
 * particle's transform and renderer; Update and Simulate are the two ways into Advance. The pool
 * only grows until OnDestroy, so a later burst reuses the slots of an earlier one. A slot's object
 * and renderer are set together, or are both null when the slot was made while nothing was drawn,
 * so code that touches them tests the object first.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/app/Application.h"
#include "platform/objects/GameObject.h"
#include "platform/render/ProceduralSprite.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/time/Time.h"

namespace {
// Alpha falls from 1 in the centre to 0 at radius 1; halfway out it is 0.5 to the power 1.6, about
// 0.33. The clamp must come before the power: in the corners r reaches about 1.41, and a negative
// base with a fractional exponent gives NaN.
void ShadeParticle(float nx, float ny, float* out) {
    float r = std::sqrt(nx * nx + ny * ny);
    float a = std::pow(std::clamp(1.0f - r, 0.0f, 1.0f), 1.6f);
    out[0] = out[1] = out[2] = 1.0f;
    out[3] = a;
}

Color Lerp(Color a, Color b, float t) { return a + (b - a) * t; }
}  // namespace

float ParticleSystem::Rand01() {
    // A private generator: effects must never consume the game's own random sequence.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The upper 24 bits over 2^24 fit a float exactly, so the result lies in 0..1 with 1 itself
    // excluded. The shifts above cannot turn a nonzero state into zero, while a zero state would
    // stay zero, so the seed must not be zero.
    return static_cast<float>(_rng >> 8) / 16777216.0f;
}

void ParticleSystem::EnsureParticles(int count) {
    if (static_cast<int>(_particles.size()) >= count) return;
    // A run that draws nothing simulates the particles (their lives end the effect) without objects.
    const bool drawn = Application::drawing();
    const Sprite* spr = sprite ? sprite : DefaultSprite();
    _particles.reserve(static_cast<size_t>(count));
    while (static_cast<int>(_particles.size()) < count) {
        Particle p;
        if (!drawn) {
            _particles.push_back(p);
            continue;
        }
        p.object = GameObject::Create("Particle" + std::to_string(_particles.size() + 1), transform());
        p.renderer = p.object->AddComponent<SpriteRenderer>();
        p.renderer->sprite = spr;
        // Hidden until Emit gives the slot a life.
        p.object->SetActive(false);
        _particles.push_back(p);
    }
}

void ParticleSystem::Awake() { EnsureParticles(emitCount); }

void ParticleSystem::Play() {
    if (_playing) return;
    Emit();
}

void ParticleSystem::Emit() {
    int count = std::max(emitCount, 0);
    EnsureParticles(count);
    _time = 0.0f;
    const Sprite* spr = sprite ? sprite : DefaultSprite();
    for (size_t i = 0; i < _particles.size(); ++i) {
        Particle& p = _particles[i];
        // Slots past the count are left from a larger earlier burst and are switched off.
        p.alive = static_cast<int>(i) < count;
        if (!p.alive) {
            if (p.object) p.object->SetActive(false);
            continue;
        }
        float ang = Rand01() * 6.2831853f;
        Vector3 dir{std::cos(ang), std::sin(ang), 0.0f};
        p.position = dir * (shapeRadius * Rand01());
        // Position and velocity share one direction, so a particle moves straight away from the
        // centre until gravity bends its path.
        p.velocity = dir * (speedMin + (speedMax - speedMin) * Rand01());
        p.life = std::max(lifetimeMin + (lifetimeMax - lifetimeMin) * Rand01(), 0.0f);
        p.age = 0.0f;
        p.startColor = Lerp(startColorA, startColorB, Rand01());
        p.rotation = Rand01() * 360.0f;
        p.rotationSpeed = (Rand01() * 2.0f - 1.0f) * 180.0f;
        if (!p.object) continue;
        p.renderer->sprite = spr;
        p.renderer->additive = additive;
        p.renderer->sortingOrder = sortingOrder;
        p.object->SetActive(true);
        // Placed at once, so the first picture does not show the object where its last life ended.
        Apply(p);
    }
    _playing = count > 0;
}

void ParticleSystem::Stop() {
    _playing = false;
    for (Particle& p : _particles) {
        p.alive = false;
        if (p.object) p.object->SetActive(false);
    }
}

void ParticleSystem::Simulate(float dt, bool withChildren, bool restart) {
    if (restart) {
        _playing = false;
        Emit();
    }
    Advance(dt);
    if (!withChildren) return;
    // The list keeps its storage, so driving a system with children every frame allocates nothing.
    _childSystems.clear();
    gameObject()->GetComponentsInChildren<ParticleSystem>(_childSystems, true);
    // Passing false keeps each listed system from handing the same dt on to the systems below it.
    for (ParticleSystem* ps : _childSystems)
        if (ps != this) ps->Simulate(dt, false, restart);
}

void ParticleSystem::Update() {
    if (useAutoUpdate) Advance(Time::deltaTime());
}

void ParticleSystem::Advance(float dt) {
    if (!_playing || dt <= 0.0f) return;
    _time += dt;
    // With damping 3 and dt 0.02 a particle keeps 0.94 of its speed. For dt above a third of a
    // second the clamp stops it instead of turning it round.
    float keep = std::max(0.0f, 1.0f - damping * dt);
    const bool drawn = Application::drawing();  // else where they fly only matters to a picture
    int alive = 0;
    for (Particle& p : _particles) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            if (p.object) p.object->SetActive(false);
            continue;
        }
        ++alive;
        if (!drawn || !p.object) continue;
        p.velocity = p.velocity * keep;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        Apply(p);
    }
    if (alive == 0) _playing = false;
}

void ParticleSystem::Apply(Particle& p) {
    // A life of 0 counts as finished, which also avoids the division.
    float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    Transform* tr = p.object->transform();
    tr->SetLocalPosition(p.position);
    float baseSize = p.renderer->sprite ? p.renderer->sprite->size.x : 1.0f;
    // Sizes are in world units, so the sprite's own width is divided out: 0.35 on a sprite 0.25
    // wide gives a scale of 1.4.
    float size = (startSize + (endSize - startSize) * t) / (baseSize > 0.0f ? baseSize : 1.0f);
    tr->SetLocalScale(Vector3{size, size, 1.0f});
    tr->SetLocalEulerAngles(Vector3{0.0f, 0.0f, p.rotation});
    Color c = Lerp(p.startColor, endColor, t);
    // Fade in over the first few percent so a burst does not pop.
    c.a *= std::min(1.0f, t * 12.0f + 0.35f);
    p.renderer->color = c;
}

int ParticleSystem::aliveCount() const {
    int n = 0;
    for (const Particle& p : _particles) n += p.alive ? 1 : 0;
    return n;
}

void ParticleSystem::OnDestroy() {
    // The particle objects are children and go with this object.
    _particles.clear();
}

const Sprite* ParticleSystem::DefaultSprite() {
    // One sprite serves every system; asking Get on each call finds or makes its texture again
    // after Textures::Reset.
    static Sprite sprite;
    return ProceduralSprite::Get(sprite, "fx_particle", 32, 0.25f, ShadeParticle);
}
