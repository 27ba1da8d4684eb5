#pragma once
// The tween service: value tweens and sequences, advanced once per frame after the Update pass.
//
//  - A tween reads its start value through the getter when it starts, i.e. in its first update (the
//    frame it was created in; a tween made before that frame's tween pass takes no time in it), then calls
//    the setter every update; its last setter call receives exactly
//    the end value, and then its completion callback runs.
//  - Tweens run on scaled time by default (they stand still at time scale 0).
//  - A sequence plays appended tweens one after another; its start callback runs in its first update,
//    before the first tween starts; its completion callback after the last tween's.
//  - KillAll stops every tween without calling any completion; Kill does the same for one, and neither
//    advances any other tween.
//  - Time is summed in double, so a 0.3 s tween at 60 frames per second takes exactly 18 steps.
//  - Int tweens pass the interpolation rounded to the nearest whole number (halves away from zero).
//  - Eases are Penner's, Back with overshoot 1.70158 (Elastic with period 0.3, 0.45 for InOut).
//  - A tween is linked to a component: the one whose hook (or task, or linked tween callback) was running
//    when the tween was made, or the one given to SetLink. Once that component is destroyed the tween is
//    killed without completion, so a setter never writes into a freed component. Tweens made outside any
//    component code (tests, plain objects) are not linked; SetLink(nullptr) unlinks.
// Tween objects are pooled by the service: creating one during play allocates nothing. A Tween* stays
// valid only until the tween ends; keep a TweenId to refer to one later. Default ease: OutQuad. A sequence
// holds at most 8 tweens; further Appends are refused and the refused tween plays on its own.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/math/Math.h"
#include "platform/time/InplaceFunction.h"

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace Easing {
// t in 0..1 -> eased progress (0 at 0, 1 at 1; Back and Elastic overshoot).
float Evaluate(Ease ease, float t);
}  // namespace Easing

using TweenCallback = InplaceFunction<void(), 48>;
template <typename T>
using TweenGetter = InplaceFunction<T(), 48>;
template <typename T>
using TweenSetter = InplaceFunction<void(T), 48>;
// One step of a driver (Tweens::Every): the pass's delta in seconds; false once there is no more to do.
using TweenStep = InplaceFunction<bool(float), 48>;

using TweenId = uint64_t;  // 0 is never a live tween

class Component;

class Tween {
public:
    Tween* SetEase(Ease e) {
        _ease = e;
        return this;
    }
    Tween* OnStart(TweenCallback cb) {
        _onStart = std::move(cb);
        return this;
    }
    Tween* OnComplete(TweenCallback cb) {
        _onComplete = std::move(cb);
        return this;
    }
    // false: scaled time (default); true: unscaled time, independent of the time scale.
    Tween* SetUpdate(bool independentUpdate) {
        _independent = independentUpdate;
        return this;
    }
    Tween* SetDelay(float seconds) {
        _delay = seconds;
        return this;
    }
    // Kills this tween (no completion) once `owner` is destroyed; null: never.
    Tween* SetLink(Component* owner);
    // Tweens play on their own; Play exists for readability at call sites.
    Tween* Play() { return this; }
    TweenId id() const { return _id; }
    float duration() const { return _duration; }
    Ease ease() const { return _ease; }

protected:
    friend class Tweens;
    friend class Sequence;
    friend struct TweenAccess;
    enum class Kind { Float, Int, Vector, Color, Sequence, Callback, Interval, Driver };
    static constexpr int MaxChildren = 8;
    Tween() = default;

    Kind _kind = Kind::Float;
    TweenId _id = 0;
    Ease _ease = Ease::OutQuad;
    float _duration = 0.0f;
    double _elapsed = 0.0;
    double _delay = 0.0;
    bool _started = false;
    bool _independent = false;
    bool _killed = false;
    bool _inSequence = false;
    bool _fresh = false;  // made in this frame before the tween pass: it takes no time in that pass
    float _from[4] = {};
    float _to[4] = {};
    InplaceFunction<void(float*), 64> _get;
    InplaceFunction<void(const float*), 64> _set;
    TweenCallback _onStart;
    TweenCallback _onComplete;
    TweenStep _step;
    Tween* _children[MaxChildren] = {};
    int _childCount = 0;
    int _current = 0;
    Component* _link = nullptr;
    std::weak_ptr<bool> _linkAlive;
};

class Sequence : public Tween {
public:
    Sequence* Append(Tween* t);
    Sequence* AppendCallback(TweenCallback cb);
    Sequence* AppendInterval(float seconds);
    Sequence* Play() { return this; }
    // The settings of Tween, returning the sequence so a chain can go on appending.
    Sequence* SetEase(Ease e) {
        Tween::SetEase(e);
        return this;
    }
    Sequence* OnStart(TweenCallback cb) {
        Tween::OnStart(std::move(cb));
        return this;
    }
    Sequence* OnComplete(TweenCallback cb) {
        Tween::OnComplete(std::move(cb));
        return this;
    }
    Sequence* SetUpdate(bool independentUpdate) {
        Tween::SetUpdate(independentUpdate);
        return this;
    }
    Sequence* SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return this;
    }
    Sequence* SetLink(Component* owner) {
        Tween::SetLink(owner);
        return this;
    }

protected:
    friend class Tweens;
    Sequence() = default;
};

class Tweens {
public:
    static Tween* To(TweenGetter<float> get, TweenSetter<float> set, float end, float duration);
    static Tween* To(TweenGetter<int> get, TweenSetter<int> set, int end, float duration);
    static Tween* To(TweenGetter<Vector3> get, TweenSetter<Vector3> set, Vector3 end, float duration);
    static Tween* To(TweenGetter<Color> get, TweenSetter<Color> set, Color end, float duration);
    // Plain callables: the value type is the getter's, so To([]{ return 0.0f; }, setter, 1, d) is a float
    // tween even though the end value is written as a whole number.
    template <typename Get, typename Set, typename End>
    requires std::is_invocable_v<Get&>
    static Tween* To(Get&& get, Set&& set, End end, float duration) {
        using T = std::decay_t<std::invoke_result_t<Get&>>;
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vector3> ||
                          std::is_same_v<T, Color>,
                      "tweens animate float, int, Vector3 or Color");
        return To(TweenGetter<T>(std::forward<Get>(get)), TweenSetter<T>(std::forward<Set>(set)),
                  static_cast<T>(end), duration);
    }
    static Sequence* CreateSequence();
    // A driver: calls `step` in every tween pass with that pass's delta (0 in the pass of the frame that made
    // it, like any tween's first) until it returns false, then completes. For many values that move to one
    // clock, stepped by their owner in one go instead of a tween each.
    static Tween* Every(TweenStep step);
    static bool IsActive(TweenId id);
    static void Kill(TweenId id, bool complete = false);
    // Stops every running tween; with complete false no completion callback runs. Returns how many.
    static int KillAll(bool complete = false);
    static int ActiveCount();
    // The component every active top-level tween is linked to (null: unlinked), for checks such as the
    // soak's; false when there is no active tween at that index, or its component is already gone.
    static int LinkCount();
    static bool LinkAt(int index, Component*& link);
    // Makes room for `count` tweens at once (a sequence and each of its children count one each), so a scene
    // that knows its busiest moment never grows the pool in the middle of play. Never shrinks.
    static void Reserve(int count);

    // Engine side: once per frame, after the Update pass.
    // A frame has begun: tweens made from now until its Update pass start counting in the next frame, so
    // a 0.4 s tween made in a component's Update runs for 24 whole frames after the one that made it.
    static void BeginFrame();
    // Between BeginFrame and the end of that frame's tween pass: what is made now starts counting next frame.
    static bool FrameOpen();
    static void Update(float scaledDelta, float unscaledDelta);
    static void Reset();
};
