#include "platform/render/MeshBurst.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/app/Application.h"
#include "platform/objects/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

// Moves the fragments of one MeshBurst; lives on the fragment holder, so it only runs while they show.
class MeshBurstFragments : public Component {
public:
    struct Fragment {
        Transform* transform = nullptr;
        MeshRenderer* renderer = nullptr;
        Vector3 position{};
        Vector3 velocity{};
        Vector3 spinAxis{0.0f, 0.0f, 1.0f};
        float spinRate = 0.0f;  // degrees per second
        float size = 0.0f;
        Color color{};
    };

    std::vector<Fragment> fragments;
    float lifetime = 0.0f;
    float age = 0.0f;
    float gravity = 0.0f;
    int burstFrame = -1;

    void Show() {
        for (Fragment& f : fragments) Apply(f, 0.0f);
    }

protected:
    void Update() override {
        // The burst frame itself does not count: the fragments live `lifetime` seconds after it.
        if (Time::frameCount() == burstFrame) return;
        float dt = Time::deltaTime();
        age += dt;
        if (age >= lifetime) {
            gameObject()->SetActive(false);
            return;
        }
        if (!Application::drawing()) return;  // where they fly only shows in a picture
        float k = age / lifetime;
        for (Fragment& f : fragments) {
            f.velocity.y -= gravity * dt;
            f.position += f.velocity * dt;
            f.transform->SetLocalRotation(Quaternion::AngleAxis(f.spinRate * dt, f.spinAxis) *
                                          f.transform->localRotation());
            Apply(f, k);
        }
    }

private:
    static float SmoothStep(float e0, float e1, float x) {
        float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }
    // Full size for the first half of the life, then shrinking and fading away.
    static void Apply(Fragment& f, float k) {
        float s = f.size * (1.0f - SmoothStep(0.45f, 1.0f, k));
        f.transform->SetLocalPosition(f.position);
        f.transform->SetLocalScale(Vector3{s, s, s});
        Color c = f.color;
        c.a = 1.0f - SmoothStep(0.6f, 1.0f, k);
        f.renderer->material()->color = c;
    }
};

namespace {
uint32_t Step(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
}  // namespace

// A run that draws nothing has no use for fragments: it makes none, and a burst only hides the target.
void MeshBurst::Awake() {
    if (Application::drawing()) EnsureFragments();
}

void MeshBurst::EnsureFragments() {
    if (_driver.IsAlive()) return;
    // At the scene root, not under the burst object: the burst deactivates that object.
    _holder = GameObject::Create(gameObject()->name() + "Fragments");
    MeshBurstFragments* driver = _holder->AddComponent<MeshBurstFragments>();
    int count = std::max(fragmentCount, 1);
    driver->fragments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject* frag = GameObject::Create("Fragment" + std::to_string(i + 1), _holder->transform());
        MeshBurstFragments::Fragment f;
        f.transform = frag->transform();
        f.renderer = frag->AddComponent<MeshRenderer>();
        f.renderer->mesh = MeshShape::Cube;
        driver->fragments.push_back(f);
    }
    _holder->SetActive(false);
    _driver = WeakRef<MeshBurstFragments>(driver);
    // Each component gets its own scatter pattern, independent of the game's random source, and the same
    // one on every run.
    static uint32_t s_instances = 0;
    _rng = 0x2545F491u ^ (++s_instances * 2654435761u);
    if (_rng == 0) _rng = 1;
}

float MeshBurst::Rand01() { return static_cast<float>(Step(_rng) >> 8) / 16777216.0f; }

void MeshBurst::Burst() { Burst(nullptr); }

void MeshBurst::Burst(GameObject* target) {
    if (!target) target = gameObject();
    if (!Application::drawing()) {
        target->SetActive(false);
        return;
    }
    EnsureFragments();
    MeshBurstFragments* driver = _driver.Get();

    Color color = Color::white();
    MeshRenderer* mr = target->GetComponent<MeshRenderer>();
    if (!mr) mr = target->GetComponentInChildren<MeshRenderer>(true);
    if (mr) color = mr->material()->color;
    color.a = 1.0f;

    Transform* tr = target->transform();
    Vector3 center = tr->position();
    Quaternion rot = tr->rotation();
    Vector3 scale = tr->lossyScale();
    float blockSize = (std::fabs(scale.x) + std::fabs(scale.y) + std::fabs(scale.z)) / 3.0f;

    target->SetActive(false);
    if (!driver || _lifetime <= 0.0f) return;

    // The block cracks along a square grid on its face: at the burst the fragments still tile the block,
    // then each flies off away from the middle. Extra fragments beyond the grid fill in at random places.
    int n = static_cast<int>(driver->fragments.size());
    int side = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(n))));
    float cell = 1.0f / static_cast<float>(side);
    for (int i = 0; i < n; ++i) {
        MeshBurstFragments::Fragment& f = driver->fragments[static_cast<size_t>(i)];
        Vector3 local;
        if (i < side * side) {
            local = Vector3{(static_cast<float>(i % side) + 0.5f) * cell - 0.5f,
                            (static_cast<float>(i / side) + 0.5f) * cell - 0.5f, (Rand01() - 0.5f) * 0.3f};
        } else {
            local = Vector3{Rand01() - 0.5f, Rand01() - 0.5f, (Rand01() - 0.5f) * 0.6f} * 0.7f;
        }
        // Outwards from the middle, jittered; a fragment right at the middle picks a direction of its own.
        float ang = std::atan2(local.y, local.x) + (Rand01() - 0.5f) * 0.9f;
        if (std::fabs(local.x) < 1e-4f && std::fabs(local.y) < 1e-4f) ang = Rand01() * 6.2831853f;
        float reach = std::min(1.0f, 0.45f + std::sqrt(local.x * local.x + local.y * local.y) * 1.4f);
        Vector3 dir{std::cos(ang), std::sin(ang), 0.0f};
        f.position = center + rot * Vector3::Scale(local, scale);
        float v = speed * reach * (0.7f + 0.6f * Rand01()) * blockSize;
        f.velocity =
            Vector3{dir.x * v, dir.y * v + upwardBias * blockSize, -towardCamera * Rand01() * blockSize};
        f.spinAxis = Vector3{Rand01() - 0.5f, Rand01() - 0.5f, Rand01() - 0.5f}.Normalized();
        if (f.spinAxis.Magnitude() == 0.0f) f.spinAxis = Vector3{0.0f, 0.0f, 1.0f};
        f.spinRate = (Rand01() * 2.0f - 1.0f) * spin;
        f.size = fragmentSize * blockSize * (0.8f + 0.3f * Rand01());
        // Slight shade differences between pieces catch the light like real shards.
        float shade = 0.88f + 0.24f * Rand01();
        f.color = Color{std::min(1.0f, color.r * shade), std::min(1.0f, color.g * shade),
                        std::min(1.0f, color.b * shade), 1.0f};
        // Square to the block at first, so the crack pattern reads before the pieces tumble.
        f.transform->SetLocalRotation(rot);
    }
    driver->lifetime = _lifetime;
    driver->age = 0.0f;
    driver->gravity = gravity;
    driver->burstFrame = Time::frameCount();
    driver->Show();
    _holder->SetActive(true);
}

GameObject* MeshBurst::fragmentHolder() const { return _driver.IsAlive() ? _holder : nullptr; }

bool MeshBurst::IsBursting() const { return _driver.IsAlive() && _holder->activeSelf(); }

void MeshBurst::OnDestroy() {
    if (_driver.IsAlive()) GameObject::Destroy(_holder);
}
