#include "platform/time/Tween.h"

#include <tweeny/easing.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/objects/Component.h"
#include "platform/objects/HookScope.h"

namespace {
// Penner's elastic curves. tweeny's snap to the end value from t = 0.999 on, which Penner's do not.
constexpr float Pi = 3.14159265358979f;
// Shifting t by one lets the exponential grow to 1 at the end. There s, a quarter period, puts the
// sine at -1, so the curve arrives at exactly 1.
float ElasticIn(float t) {
    const float p = 0.3f, s = p / 4.0f;
    t -= 1.0f;
    return -(std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * Pi) / p));
}
// At t = 0.15 the sine is 1 and the result is 1 + 2^-1.5, about 1.35. At t = 1 a remainder of
// about 0.0005 is left, which Evaluate's end test cuts off.
float ElasticOut(float t) {
    const float p = 0.3f, s = p / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * Pi) / p) + 1.0f;
}
// Maps t to -1..1 and joins a growing and a decaying half; both give 0.5 in the middle, so there
// is no jump.
float ElasticInOut(float t) {
    const float p = 0.3f * 1.5f, s = p / 4.0f;
    t = t * 2.0f - 1.0f;
    if (t < 0.0f) return -0.5f * (std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * Pi) / p));
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * Pi) / p) * 0.5f + 1.0f;
}
}  // namespace

namespace Easing {
float Evaluate(Ease e, float t) {
    using namespace tweeny;
    // Both ends are exact for every curve. In between, the Back and Elastic curves leave the range
    // 0..1, so a setter must accept values beyond the two end points.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // A start of 0 and an end of 1 make tweeny return a plain fraction, which Apply then scales to
    // the tween's own range.
    const float b = 0.0f, c = 1.0f;
    switch (e) {
        case Ease::Linear:
            return easing::linear.run(t, b, c);
        case Ease::InSine:
            return easing::sinusoidalIn.run(t, b, c);
        case Ease::OutSine:
            return easing::sinusoidalOut.run(t, b, c);
        case Ease::InOutSine:
            return easing::sinusoidalInOut.run(t, b, c);
        case Ease::InQuad:
            return easing::quadraticIn.run(t, b, c);
        case Ease::OutQuad:
            return easing::quadraticOut.run(t, b, c);
        case Ease::InOutQuad:
            return easing::quadraticInOut.run(t, b, c);
        case Ease::InCubic:
            return easing::cubicIn.run(t, b, c);
        case Ease::OutCubic:
            return easing::cubicOut.run(t, b, c);
        case Ease::InOutCubic:
            return easing::cubicInOut.run(t, b, c);
        case Ease::InQuart:
            return easing::quarticIn.run(t, b, c);
        case Ease::OutQuart:
            return easing::quarticOut.run(t, b, c);
        case Ease::InOutQuart:
            return easing::quarticInOut.run(t, b, c);
        case Ease::InQuint:
            return easing::quinticIn.run(t, b, c);
        case Ease::OutQuint:
            return easing::quinticOut.run(t, b, c);
        case Ease::InOutQuint:
            return easing::quinticInOut.run(t, b, c);
        case Ease::InExpo:
            return easing::exponentialIn.run(t, b, c);
        case Ease::OutExpo:
            return easing::exponentialOut.run(t, b, c);
        case Ease::InOutExpo:
            return easing::exponentialInOut.run(t, b, c);
        case Ease::InCirc:
            return easing::circularIn.run(t, b, c);
        case Ease::OutCirc:
            return easing::circularOut.run(t, b, c);
        case Ease::InOutCirc:
            return easing::circularInOut.run(t, b, c);
        case Ease::InElastic:
            return ElasticIn(t);
        case Ease::OutElastic:
            return ElasticOut(t);
        case Ease::InOutElastic:
            return ElasticInOut(t);
        case Ease::InBack:
            return easing::backIn.run(t, b, c);
        case Ease::OutBack:
            return easing::backOut.run(t, b, c);
        case Ease::InOutBack:
            return easing::backInOut.run(t, b, c);
        case Ease::InBounce:
            return easing::bounceIn.run(t, b, c);
        case Ease::OutBounce:
            return easing::bounceOut.run(t, b, c);
        case Ease::InOutBounce:
            return easing::bounceInOut.run(t, b, c);
    }
    // An Ease value without a case falls back to linear.
    return t;
}
}  // namespace Easing

struct TweenAccess {
    using Kind = Tween::Kind;
    static void Clear(Tween* t) {
        t->_kind = Kind::Float;
        t->_ease = Ease::OutQuad;
        t->_duration = 0.0f;
        t->_elapsed = t->_delay = 0.0;
        t->_started = t->_independent = t->_killed = t->_inSequence = t->_fresh = false;
        t->_get.Reset();
        t->_set.Reset();
        t->_onStart.Reset();
        t->_onComplete.Reset();
        t->_step.Reset();
        for (auto& c : t->_children) c = nullptr;
        t->_childCount = 0;
        t->_current = 0;
        t->_link = nullptr;
        t->_linkAlive.reset();
    }
    static void Link(Tween* t, Component* owner) {
        t->_link = owner;
        if (owner)
            t->_linkAlive = owner->aliveToken();
        else
            t->_linkAlive.reset();
    }
    static bool LinkGone(const Tween* t) {
        if (!t->_link) return false;
        // Only the component holds its token: while the token lives, so does the component, and its
        // flag can be read without taking a reference (every tween asks this every frame).
        if (t->_linkAlive.expired()) return true;
        return !*t->_link->aliveToken() || t->_link->IsDestroyed();
    }
    static bool AnyLinkGone(const Tween* t) {
        if (LinkGone(t)) return true;
        for (int i = 0; i < t->_childCount; ++i)
            if (AnyLinkGone(t->_children[i])) return true;
        return false;
    }
    static Component* LinkOf(const Tween* t) { return t->_link; }
    static int Channels(Kind k) {
        switch (k) {
            case Kind::Float:
            case Kind::Int:
                return 1;
            case Kind::Vector:
                return 3;
            case Kind::Color:
                return 4;
            default:
                return 0;
        }
    }
    static void Apply(Tween* t, float eased, bool atEnd) {
        float v[4];
        int n = Channels(t->_kind);
        for (int i = 0; i < n; ++i)
            v[i] = atEnd ? t->_to[i] : t->_from[i] + (t->_to[i] - t->_from[i]) * eased;
        if (t->_kind == Kind::Int && !atEnd) v[0] = std::round(v[0]);
        if (t->_set) t->_set(v);
    }
    static void Begin(Tween* t) {
        t->_started = true;
        if (t->_onStart) t->_onStart();
        if (t->_get) t->_get(t->_from);
    }
    // Advances by dt; returns the time left over once finished, or a negative value while running.
    static double Advance(Tween* t, double dt) {
        if (t->_killed) return 0.0;
        if (!t->_started) {
            if (t->_delay > 0.0) {
                t->_delay -= dt;
                if (t->_delay > 0.0) return -1.0;
                dt = -t->_delay;
                t->_delay = 0.0;
            }
            Begin(t);
            if (t->_killed) return 0.0;
        }
        if (t->_kind == Kind::Sequence) {
            double left = dt;
            while (t->_current < t->_childCount) {
                Tween* c = t->_children[t->_current];
                double rest = Advance(c, left);
                if (t->_killed) return 0.0;
                if (rest < 0.0) return -1.0;
                left = rest;
                ++t->_current;
            }
            if (t->_onComplete) t->_onComplete();
            return left;
        }
        if (t->_kind == Kind::Callback) {
            if (t->_onComplete) t->_onComplete();
            return dt;
        }
        if (t->_kind == Kind::Driver) {
            if (t->_step && t->_step(static_cast<float>(dt))) return -1.0;
            if (t->_killed) return 0.0;
            if (t->_onComplete) t->_onComplete();
            return 0.0;
        }
        t->_elapsed += dt;
        const double duration = t->_duration;
        if (t->_elapsed >= duration) {
            if (t->_kind != Kind::Interval) Apply(t, 1.0f, true);
            if (t->_onComplete && !t->_killed) t->_onComplete();
            return t->_elapsed - duration;
        }
        if (t->_kind != Kind::Interval)
            Apply(t, Easing::Evaluate(t->_ease, static_cast<float>(t->_elapsed / duration)), false);
        return -1.0;
    }
};

namespace {
struct PooledTween : Sequence {};
struct State {
    std::vector<std::unique_ptr<PooledTween>> all;
    std::vector<Tween*> free;
    // Children of a sequence stay in this list too; their _inSequence flag makes the passes skip
    // them.
    std::vector<Tween*> active;  // top-level tweens in creation order
    std::vector<Tween*> scratch;
    TweenId nextId = 1;
    bool updating = false;
    bool frameOpen = false;  // between BeginFrame and the end of that frame's Update pass
    bool anyKilled = false;  // something to purge: most frames nothing finishes
};
State& MakeState() {
    static State s;
    return s;
}
// Made at first use, then reached without the guard of a function's static: asked many times a frame.
State* g_state = nullptr;
inline State& S() { return g_state ? *g_state : *(g_state = &MakeState()); }

}  // namespace

// Exposes the protected fields to this file's helpers.
struct TweenFactory : Tween {
    static Tween* Make(Kind kind, float duration) {
        auto& st = S();
        Tween* t;
        if (st.free.empty()) {
            st.all.push_back(std::make_unique<PooledTween>());
            t = st.all.back().get();
        } else {
            t = st.free.back();
            st.free.pop_back();
        }
        TweenAccess::Clear(t);
        TweenFactory* f = static_cast<TweenFactory*>(t);
        f->_kind = kind;
        f->_duration = duration;
        f->_id = st.nextId++;
        TweenAccess::Link(t, HookScope::Current());
        f->_fresh = st.frameOpen;
        if (kind == Kind::Sequence || kind == Kind::Callback || kind == Kind::Interval ||
            kind == Kind::Driver)
            f->_ease = Ease::Linear;
        st.active.push_back(t);
        return t;
    }
    static TweenFactory* F(Tween* t) { return static_cast<TweenFactory*>(t); }
    static void Recycle(Tween* t) {
        TweenFactory* f = F(t);
        for (int i = 0; i < f->_childCount; ++i) Recycle(f->_children[i]);
        TweenAccess::Clear(t);
        f->_id = 0;
        S().free.push_back(t);
    }
    static bool Killed(Tween* t) { return F(t)->_killed; }
    static bool TakeFresh(Tween* t) {
        bool fresh = F(t)->_fresh;
        F(t)->_fresh = false;
        return fresh;
    }
    static bool InSequence(Tween* t) { return F(t)->_inSequence; }
    static bool Independent(Tween* t) { return F(t)->_independent; }
    static void MarkKilled(Tween* t) {
        TweenFactory* f = F(t);
        f->_killed = true;
        S().anyKilled = true;
        for (int i = 0; i < f->_childCount; ++i) MarkKilled(f->_children[i]);
    }
    static void SetGetSet(Tween* t, InplaceFunction<void(float*), 64> g,
                          InplaceFunction<void(const float*), 64> s, const float* to, int n) {
        TweenFactory* f = F(t);
        f->_get = std::move(g);
        f->_set = std::move(s);
        for (int i = 0; i < n; ++i) f->_to[i] = to[i];
    }
    static void SetStep(Tween* t, TweenStep step) { F(t)->_step = std::move(step); }
    static bool AddChild(Tween* seq, Tween* child) {
        TweenFactory* f = F(seq);
        if (!child || f->_childCount >= MaxChildren) return false;
        F(child)->_inSequence = true;
        f->_children[f->_childCount++] = child;
        return true;
    }
    // Jumps to the end: a sequence completes its remaining tweens in order, then itself.
    static void Finish(Tween* t) {
        TweenFactory* f = F(t);
        if (f->_killed) return;
        for (; f->_current < f->_childCount; ++f->_current) Finish(f->_children[f->_current]);
        if (f->_kind != Kind::Interval && f->_kind != Kind::Sequence && f->_kind != Kind::Callback &&
            f->_kind != Kind::Driver)
            TweenAccess::Apply(t, 1.0f, true);
        if (f->_onComplete) f->_onComplete();
    }
    // Returns killed and finished tweens to the pool, keeping creation order; not during an update pass.
    static void Purge();
};

Tween* Tween::SetLink(Component* owner) {
    TweenAccess::Link(this, owner);
    return this;
}

Sequence* Sequence::Append(Tween* t) {
    TweenFactory::AddChild(this, t);
    return this;
}

Sequence* Sequence::AppendCallback(TweenCallback cb) {
    // A child of no duration whose completion is the callback, so it runs in its place between its
    // neighbours.
    Tween* c = TweenFactory::Make(Kind::Callback, 0.0f);
    c->OnComplete(std::move(cb));
    TweenFactory::AddChild(this, c);
    return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
    TweenFactory::AddChild(this, TweenFactory::Make(Kind::Interval, seconds));
    return this;
}

Tween* Tweens::To(TweenGetter<float> get, TweenSetter<float> set, float end, float duration) {
    // The kind is given by number here and in the other overloads, so these calls must stay in
    // step with the order of the Kind enumeration.
    Tween* t = TweenFactory::Make(Tween::Kind(0), duration);
    float to[1] = {end};
    // Without a getter the tween starts from 0, and without a setter its values are dropped.
    TweenFactory::SetGetSet(
        t, [g = std::move(get)](float* out) { out[0] = g ? g() : 0.0f; },
        [s = std::move(set)](const float* v) {
            if (s) s(v[0]);
        },
        to, 1);
    return t;
}

Tween* Tweens::To(TweenGetter<int> get, TweenSetter<int> set, int end, float duration) {
    Tween* t = TweenFactory::Make(Tween::Kind(1), duration);
    // Whole numbers travel as floats, which hold every integer exactly only up to 16777216.
    float to[1] = {static_cast<float>(end)};
    TweenFactory::SetGetSet(
        t, [g = std::move(get)](float* out) { out[0] = g ? static_cast<float>(g()) : 0.0f; },
        [s = std::move(set)](const float* v) {
            if (s) s(static_cast<int>(std::lround(v[0])));
        },
        to, 1);
    return t;
}

Tween* Tweens::To(TweenGetter<Vector3> get, TweenSetter<Vector3> set, Vector3 end, float duration) {
    Tween* t = TweenFactory::Make(Tween::Kind(2), duration);
    float to[3] = {end.x, end.y, end.z};
    TweenFactory::SetGetSet(
        t,
        [g = std::move(get)](float* out) {
            Vector3 v = g ? g() : Vector3{};
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
        },
        [s = std::move(set)](const float* v) {
            if (s) s(Vector3{v[0], v[1], v[2]});
        },
        to, 3);
    return t;
}

Tween* Tweens::To(TweenGetter<Color> get, TweenSetter<Color> set, Color end, float duration) {
    Tween* t = TweenFactory::Make(Tween::Kind(3), duration);
    float to[4] = {end.r, end.g, end.b, end.a};
    TweenFactory::SetGetSet(
        t,
        [g = std::move(get)](float* out) {
            Color c = g ? g() : Color{};
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        },
        [s = std::move(set)](const float* v) {
            if (s) s(Color{v[0], v[1], v[2], v[3]});
        },
        to, 4);
    return t;
}

Sequence* Tweens::CreateSequence() {
    return static_cast<Sequence*>(TweenFactory::Make(Tween::Kind(4), 0.0f));
}

Tween* Tweens::Every(TweenStep step) {
    Tween* t = TweenFactory::Make(Tween::Kind(7), 0.0f);
    TweenFactory::SetStep(t, std::move(step));
    return t;
}

bool Tweens::IsActive(TweenId id) {
    // Recycled tweens carry the id 0, and Make counts from 1, so 0 stands for no tween.
    if (id == 0) return false;
    for (Tween* t : S().active)
        if (t->id() == id && !TweenFactory::Killed(t)) return true;
    return false;
}

void Tweens::Kill(TweenId id, bool complete) {
    if (id == 0) return;
    for (Tween* t : S().active)
        if (t->id() == id && !TweenFactory::Killed(t)) {
            if (complete) TweenFactory::Finish(t);
            TweenFactory::MarkKilled(t);
        }
    TweenFactory::Purge();
}

int Tweens::KillAll(bool complete) {
    int n = 0;
    // Walks by index and reads the size anew each time, because completion callbacks may add
    // tweens to the list.
    for (size_t i = 0; i < S().active.size(); ++i) {
        Tween* t = S().active[i];
        if (TweenFactory::Killed(t) || TweenFactory::InSequence(t)) continue;
        if (complete) TweenFactory::Finish(t);
        TweenFactory::MarkKilled(t);
        ++n;
    }
    TweenFactory::Purge();
    return n;
}

int Tweens::ActiveCount() {
    int n = 0;
    for (Tween* t : S().active)
        if (!TweenFactory::Killed(t) && !TweenFactory::InSequence(t)) ++n;
    return n;
}

// Includes killed tweens and children, so it bounds LinkAt's index rather than counting live
// tweens.
int Tweens::LinkCount() { return static_cast<int>(S().active.size()); }
bool Tweens::LinkAt(int index, Component*& link) {
    auto& active = S().active;
    if (index < 0 || index >= static_cast<int>(active.size())) return false;
    Tween* t = active[static_cast<size_t>(index)];
    if (TweenFactory::Killed(t) || TweenFactory::InSequence(t) || TweenAccess::AnyLinkGone(t)) return false;
    // Null for a tween without a link, even though the result is true.
    link = TweenAccess::LinkOf(t);
    return true;
}

void Tweens::BeginFrame() { S().frameOpen = true; }
bool Tweens::FrameOpen() { return S().frameOpen; }

void Tweens::Update(float scaledDelta, float unscaledDelta) {
    auto& st = S();
    if (st.updating) return;
    if (st.active.empty()) {  // most frames of a round nothing is animating
        st.frameOpen = false;
        return;
    }
    st.updating = true;
    size_t n = st.active.size();  // tweens made by callbacks during this pass start next frame
    for (size_t i = 0; i < n; ++i) {
        Tween* t = st.active[i];
        if (TweenFactory::InSequence(t) || TweenFactory::Killed(t)) continue;
        if (TweenAccess::AnyLinkGone(t)) {  // its component is gone: no step, no completion
            TweenFactory::MarkKilled(t);
            continue;
        }
        HookScope scope(TweenAccess::LinkOf(t));  // tweens made by its callbacks share its link
        float dt = TweenFactory::Independent(t) ? unscaledDelta : scaledDelta;
        if (TweenFactory::TakeFresh(t)) dt = 0.0f;  // it starts now; its time counts from the next frame
        if (TweenAccess::Advance(t, dt) >= 0.0) TweenFactory::MarkKilled(t);
    }
    st.updating = false;
    st.frameOpen = false;
    TweenFactory::Purge();
}

void TweenFactory::Purge() {
    auto& st = S();
    if (st.updating || !st.anyKilled) return;
    st.anyKilled = false;
    // Drop finished and killed tweens, children with their sequence, keeping creation order.
    st.scratch.clear();
    for (Tween* t : st.active) {
        // A child may be listed before its sequence, so whether it goes is known only after this
        // whole loop.
        if (InSequence(t)) {
            st.scratch.push_back(t);  // owned by a sequence; recycled with it
            continue;
        }
        if (Killed(t))
            Recycle(t);
        else
            st.scratch.push_back(t);
    }
    // Remove children whose sequence was recycled (their id was reset to 0).
    st.active.clear();
    for (Tween* t : st.scratch)
        if (t->id() != 0) st.active.push_back(t);
}

void Tweens::Reserve(int count) {
    auto& st = S();
    size_t n = count > 0 ? static_cast<size_t>(count) : 0u;
    // The pool does not shrink: a count below its present size is raised to that size.
    if (n < st.all.size()) n = st.all.size();
    // Every list holds at most one entry per pooled tween.
    st.all.reserve(n);
    st.free.reserve(n);
    st.active.reserve(n);
    st.scratch.reserve(n);
    while (st.all.size() < n) {
        st.all.push_back(std::make_unique<PooledTween>());
        st.free.push_back(st.all.back().get());
    }
}

// Takes every tween back without calling completions, and rebuilds the free list from `all` so
// that each object is in it once. The id counter runs on, so ids from before do not match later
// tweens.
void Tweens::Reset() {
    auto& st = S();
    st.active.clear();
    st.anyKilled = false;
    st.free.clear();
    for (auto& t : st.all) {
        TweenAccess::Clear(t.get());
        st.free.push_back(t.get());
    }
    st.updating = false;
}
