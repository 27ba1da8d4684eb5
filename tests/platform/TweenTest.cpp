// The tween service: start values, end values, completion, sequences, kill-all, time scale, lifetime and
// the ease curves.
#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/time/Tween.h"

using ::testing::ElementsAre;

namespace {
// Consecutive repeats collapsed, so a log of steps reads as a sequence of phases.
std::vector<std::string> Phases(const std::vector<std::string>& log) {
    // For example set, set, done, set becomes set, done, set. A phase that comes back is kept, so
    // a setter call after completion still shows.
    std::vector<std::string> out;
    for (const auto& e : log)
        if (out.empty() || out.back() != e) out.push_back(e);
    return out;
}

// One row for ExpectExactEnd. T needs copying and ==, because the end value is checked for
// equality and not for nearness.
template <typename T>
struct EndCase {
    T start, end;
    Ease ease;
};

// Runs a 0.3 s tween to its end and checks the setter's last value and the completion.
template <typename T>
void ExpectExactEnd(const EndCase<T>& tc) {
    // The callbacks hold references to these locals, so the tween has to be over before the
    // function returns; the loop below runs long enough for that.
    T value = tc.start;
    int sets = 0, completions = 0, setsAfterCompletion = 0;
    Tweens::To([&] { return value; },
               [&](T v) {
                   value = v;
                   ++sets;
                   if (completions > 0) ++setsAfterCompletion;
               },
               tc.end, 0.3f)
        ->SetEase(tc.ease)
        ->OnComplete([&] { ++completions; });
    // 40 frames are about 0.67 s, so some 22 frames follow the tween's end, in which a late setter
    // call or a second completion would show.
    for (int i = 0; i < 40; ++i) Engine::Frame(1.0f / 60.0f);
    // Equality without tolerance: a last step that interpolates and lands a rounding error away
    // from the end fails here.
    EXPECT_TRUE(value == tc.end);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(setsAfterCompletion, 0);
    EXPECT_EQ(sets, 18);  // one per frame of the 0.3 s
}

// Penner's equations, written out independently of the library, normalised to 0..1.
namespace penner {
constexpr float Pi = 3.14159265358979f;
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float Evaluate(Ease e, float t) {
    // s shapes the In and Out back curves, and s2, its larger form, the InOut one. p is the period
    // of the In and Out elastic curves, pio that of the InOut one.
    const float s = 1.70158f, s2 = s * 1.525f, p = 0.3f, pio = 0.45f;
    // InOut curves work on u, which runs 0..2: below 1 is the first half, from 1 on the second,
    // and both give 0.5 where they meet.
    float u = t * 2.0f;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * Pi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * Pi / 2.0f);
        case Ease::InOutSine:
            return -0.5f * (std::cos(Pi * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            return u < 1.0f ? 0.5f * u * u : -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            // The base is negative for t below 1, which pow accepts because the exponent is whole.
            // An odd power keeps the sign, so adding 1 is enough: t = 0.5 gives -0.125 + 1 =
            // 0.875. Even powers, as in OutQuart, need the outer minus instead.
            return std::pow(t - 1.0f, 3.0f) + 1.0f;
        case Ease::InOutCubic:
            return u < 1.0f ? 0.5f * u * u * u : 0.5f * (std::pow(u - 2.0f, 3.0f) + 2.0f);
        case Ease::InQuart:
            return std::pow(t, 4.0f);
        case Ease::OutQuart:
            return -(std::pow(t - 1.0f, 4.0f) - 1.0f);
        case Ease::InOutQuart:
            return u < 1.0f ? 0.5f * std::pow(u, 4.0f) : -0.5f * (std::pow(u - 2.0f, 4.0f) - 2.0f);
        case Ease::InQuint:
            return std::pow(t, 5.0f);
        case Ease::OutQuint:
            return std::pow(t - 1.0f, 5.0f) + 1.0f;
        case Ease::InOutQuint:
            return u < 1.0f ? 0.5f * std::pow(u, 5.0f) : 0.5f * (std::pow(u - 2.0f, 5.0f) + 2.0f);
        case Ease::InExpo:
            // At t = 0 this gives 2^-10, about 0.001, and not 0. That is why the test checks the
            // two ends against exact numbers and not against this function.
            return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return u < 1.0f ? 0.5f * std::pow(2.0f, 10.0f * (u - 1.0f))
                            : 0.5f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f)));
        case Ease::InCirc:
            return -(std::sqrt(1.0f - t * t) - 1.0f);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return u < 1.0f ? -0.5f * (std::sqrt(1.0f - u * u) - 1.0f)
                            : 0.5f * (std::sqrt(1.0f - (u - 2.0f) * (u - 2.0f)) + 1.0f);
        case Ease::InElastic:
            // The shift by p / 4 puts the sine at -1 when t = 1, so the negated product ends at
            // exactly 1 in theory; OutElastic uses the same shift to start at 0.
            return -(std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.0f - p / 4.0f) * 2.0f * Pi / p));
        case Ease::OutElastic:
            return std::pow(2.0f, -10.0f * t) * std::sin((t - p / 4.0f) * 2.0f * Pi / p) + 1.0f;
        case Ease::InOutElastic:
            return u < 1.0f ? -0.5f * std::pow(2.0f, 10.0f * (u - 1.0f)) *
                                  std::sin((u - 1.0f - pio / 4.0f) * 2.0f * Pi / pio)
                            : 0.5f * std::pow(2.0f, -10.0f * (u - 1.0f)) *
                                      std::sin((u - 1.0f - pio / 4.0f) * 2.0f * Pi / pio) +
                                  1.0f;
        case Ease::InBack:
            // Negative while (s + 1) * t is below s: t = 0.5 gives 0.25 * (1.35079 - 1.70158) =
            // -0.0876975. OutBack mirrors it and rises above 1.
            return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack:
            return (t - 1.0f) * (t - 1.0f) * ((s + 1.0f) * (t - 1.0f) + s) + 1.0f;
        case Ease::InOutBack:
            return u < 1.0f ? 0.5f * (u * u * ((s2 + 1.0f) * u - s2))
                            : 0.5f * ((u - 2.0f) * (u - 2.0f) * ((s2 + 1.0f) * (u - 2.0f) + s2) + 2.0f);
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half is a bounce at half size: t = 0.25 gives 0.5 * (1 - 0.765625) = 0.1171875,
            // and t = 0.75 gives 0.5 * 0.765625 + 0.5 = 0.8828125.
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - u)) : 0.5f * OutBounce(u - 1.0f) + 0.5f;
    }
    // An ease without a case ends up here, and NaN is near nothing, so the comparison fails
    // instead of passing by chance.
    return NAN;
}
}  // namespace penner

// Every member of Ease, for the curve table.
const Ease kAllEases[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

// Starts a single one-second tween on itself at its first Update and notes every setter call, so a
// test can tell whether anything still calls into it. Setting madeOne beforehand turns it into a
// plain target that makes no tween.
class Animated : public Component {
public:
    float value = 0.0f;
    int completions = 0;
    bool madeOne = false;

protected:
    void Update() override {
        if (madeOne) return;
        madeOne = true;
        Tweens::To([this] { return value; },
                   [this](float v) {
                       value = v;
                       Note("set");
                   },
                   1.0f, 1.0f)
            ->OnComplete([this] { ++completions; });
    }
};
}  // namespace

TEST(Easing, MatchesPennersEquations) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(static_cast<int>(e));
        // The ends must be exact for every curve, even where the bare formula misses them, as the
        // expo ones do.
        EXPECT_EQ(Easing::Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(e, 1.0f), 1.0f);
        // 0.5 is the seam of the InOut curves, and 0.9995 catches a curve that jumps to 1 too
        // early.
        for (float t : {0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 0.9995f})
            EXPECT_NEAR(Easing::Evaluate(e, t), penner::Evaluate(e, t), 2e-6f) << "t = " << t;
    }
    struct Known {
        Ease ease;
        float t, value;
    };
    // Fixed numbers as a second anchor: a slip made alike in both sets of formulas would pass the
    // comparison above.
    const Known known[] = {{Ease::OutBack, 0.5f, 1.0876975f},  {Ease::InBack, 0.5f, -0.0876975f},
                           {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::OutQuad, 0.5f, 0.75f},
                           {Ease::Linear, 0.3f, 0.3f},         {Ease::OutBounce, 0.5f, 0.765625f}};
    for (const Known& k : known) EXPECT_NEAR(Easing::Evaluate(k.ease, k.t), k.value, 1e-6f);
}

TEST_F(EngineTest, ATweenReadsItsStartValueWhenItStarts) {
    float value = 0.0f;
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)->SetEase(Ease::Linear);
    Tweens::Kill(
        Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f)->id());  // must not start the other
    value = 4.0f;  // after creation, before its first step
    Step();
    // One frame of a linear one-second tween covers 1/60 of the way from 4 to 10, giving 4.1. A
    // start read at creation would give 10/60 instead.
    EXPECT_FLOAT_EQ(value, 4.0f + 6.0f / 60.0f);

    // A float tween given a whole-number end value is still a float tween.
    float f = 0.0f;
    // If the type came from the end value, the literal 1 would make this an int tween, which could
    // not stand at 0.5 halfway through.
    Tweens::To([&] { return f; }, [&](float v) { f = v; }, 1, 1.0f)->SetEase(Ease::Linear);
    Step(30);
    EXPECT_NEAR(f, 0.5f, 1e-5f);
}

TEST_F(EngineTest, TheLastSetterCallGetsExactlyTheEndValueAndCompletionRunsOnce) {
    {
        SCOPED_TRACE("float");
        // OutBack goes past its end and comes back, so the last call has to bring the value home
        // exactly; the next row runs downwards and first moves the wrong way.
        ExpectExactEnd(EndCase<float>{0.0f, 0.3f, Ease::OutBack});
        ExpectExactEnd(EndCase<float>{1.7f, -0.1f, Ease::InBack});
        ExpectExactEnd(EndCase<float>{0.0f, 0.7f, Ease::OutBounce});
    }
    {
        SCOPED_TRACE("int");
        ExpectExactEnd(EndCase<int>{0, 7, Ease::Linear});
        ExpectExactEnd(EndCase<int>{100, -3, Ease::OutQuad});
    }
    {
        SCOPED_TRACE("Vector3");
        ExpectExactEnd(EndCase<Vector3>{{0, 10, 0}, {0.1f, 0.2f, 0.3f}, Ease::OutBack});
    }
    {
        SCOPED_TRACE("Color");
        // The end colour is computed, so its components need not be round numbers, and it must
        // still arrive unchanged.
        ExpectExactEnd(
            EndCase<Color>{{0.9f, 0.1f, 0.3f, 1}, Color{0.9f, 0.1f, 0.3f, 1} * 0.5f, Ease::Linear});
    }

    // An int tween steps through whole numbers.
    int n = 0;
    std::vector<int> seen;
    Tweens::To([&] { return n; },
               [&](int v) {
                   n = v;
                   seen.push_back(v);
               },
               4, 0.1f)
        ->SetEase(Ease::Linear);
    Step(6);
    // Six frames give 4 * k / 6, that is 0.67, 1.33, 2, 2.67, 3.33 and 4, each rounded to the
    // nearest whole number. Cutting off the fraction would give 0, 1, 2, 2, 3, 4.
    EXPECT_THAT(seen, ElementsAre(1, 1, 2, 3, 3, 4));
}

TEST_F(EngineTest, ASequencePlaysItsTweensInTurnBetweenItsCallbacks) {
    std::vector<std::string> log;
    // -1 is a value neither tween passes through, so it would show that the second getter was
    // never called.
    float value = 0.0f, secondStart = -1.0f;
    Tween* first = Tweens::To(
                       [&] {
                           log.push_back("get1");
                           return value;
                       },
                       [&](float v) {
                           value = v;
                           log.push_back("set1");
                       },
                       2.0f, 0.05f)
                       ->SetEase(Ease::Linear)
                       ->OnComplete([&] { log.push_back("done1"); });
    Tween* second = Tweens::To(
                        [&] {
                            log.push_back("get2");
                            secondStart = value;
                            return value;
                        },
                        [&](float v) {
                            value = v;
                            log.push_back("set2");
                        },
                        8.0f, 0.05f)
                        ->OnComplete([&] { log.push_back("done2"); });
    // Both tweens were made before the sequence, yet neither may read or set anything until its
    // turn comes. At three frames each they need six of the ten frames stepped.
    Tweens::CreateSequence()
        ->OnStart([&] { log.push_back("start"); })
        ->Append(first)
        ->Append(second)
        ->OnComplete([&] { log.push_back("complete"); })
        ->Play();
    Step(10);
    EXPECT_THAT(Phases(log),
                ElementsAre("start", "get1", "set1", "done1", "get2", "set2", "done2", "complete"));
    EXPECT_EQ(secondStart, 2.0f);  // read when it started, after the first one ended
    EXPECT_EQ(value, 8.0f);
    // Counted on the raw log, because Phases would fold a repeated "complete" into one.
    EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 1);
}

TEST_F(EngineTest, KillAllStopsEveryTweenWithoutCompletion) {
    float a = 0.0f, b = 0.0f;
    int completions = 0, setsAfterKill = 0;
    bool killed = false;
    Tweens::To([&] { return a; },
               [&](float v) {
                   a = v;
                   // A bool adds as 0 or 1, so calls count from the moment killed is set.
                   setsAfterKill += killed;
               },
               1.0f, 1.0f)
        ->OnComplete([&] { ++completions; });
    Tweens::CreateSequence()
        ->Append(Tweens::To([&] { return b; },
                            [&](float v) {
                                b = v;
                                setsAfterKill += killed;
                            },
                            1.0f, 1.0f))
        ->OnComplete([&] { ++completions; });
    Step(5);
    // Two, not three: the sequence counts as one and the tween inside it is not counted
    // separately.
    EXPECT_EQ(Tweens::KillAll(), 2);
    killed = true;
    // 90 frames are 1.5 s, longer than either tween had left, so a survivor would have completed.
    Step(90);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(setsAfterKill, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // KillAll ends what is running but leaves the service usable: a new tween still reaches its
    // end, and its completion is the only one counted.
    Tweens::To([&] { return a; }, [&](float v) { a = v; }, 5.0f, 0.1f)->OnComplete([&] { ++completions; });
    Step(10);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(EngineTest, TweensRunOnScaledTimeUnlessToldOtherwise) {
    float scaled = 0.0f, unscaled = 0.0f;
    Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5f);
    Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 0.5f)->SetUpdate(true);
    // With the scale at 0, the half second stepped next passes for the unscaled tween alone.
    Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(unscaled, 1.0f);
    Time::SetTimeScale(1.0f);
    Step(29);
    // The stopped time must not have counted: after 29 of its 30 frames the scaled tween is still
    // short of its end, and the next frame finishes it.
    EXPECT_LT(scaled, 1.0f);
    Step();
    EXPECT_EQ(scaled, 1.0f);
}

// A tween made by a component's hook, or linked to it, must not call into it once it is destroyed (under
// the sanitizers a stray setter call is a use after free).
TEST_F(EngineTest, TweensEndWithTheComponentTheyBelongTo) {
    Animated* made = GameObject::Create("made")->AddComponent<Animated>();
    Animated* linked = GameObject::Create("linked")->AddComponent<Animated>();
    // Keeps this component from making a tween of its own, so SetLink is the one tie between it
    // and the tween below.
    linked->madeOne = true;
    Tweens::To([linked] { return linked->value; },
               [linked](float v) {
                   linked->value = v;
                   Note("set");
               },
               1.0f, 1.0f)
        ->SetLink(linked);
    float loose = 0.0f;
    Tweens::To([&] { return loose; }, [&](float v) { loose = v; }, 1.0f, 1.0f);  // made outside any hook
    Step(10);
    EXPECT_GT(made->value, 0.0f);
    // Two ways to go: the first component is destroyed with its whole game object, the second by
    // itself.
    GameObject::Destroy(made->gameObject());
    GameObject::Destroy(linked);
    Step();
    // Cleared after a full frame, so notes from before and during the destruction do not count
    // against the 60 frames that follow.
    Events().clear();
    Step(60);
    EXPECT_TRUE(Events().empty());
    // The unowned tween has had 71 frames by now and must have finished normally: destroying the
    // components may end their own tweens but not this one.
    EXPECT_EQ(loose, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// A tween made in a frame's Update takes no time in that frame: a 0.4 s tween runs its 24 whole frames after
// the one that made it, so specified durations hold to the frame. One made between frames counts at once.
TEST_F(EngineTest, ATweenMadeInAnUpdateCountsFromTheNextFrame) {
    struct MakesAtFirstUpdate : Component {
        float value = 0.0f;
        int madeAt = 0, completedAt = 0;
        void Update() override {
            // Zero stands for "not made yet", which works as long as the frame count is above 0 at
            // the first Update.
            if (madeAt != 0) return;
            madeAt = Time::frameCount();
            Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 0.4f)
                ->SetEase(Ease::Linear)
                ->OnComplete([this] { completedAt = Time::frameCount(); });
        }
    };
    auto* maker = GameObject::Create("maker")->AddComponent<MakesAtFirstUpdate>();
    Step();
    EXPECT_EQ(maker->value, 0.0f) << "no time passes in the frame that made it";
    Step();
    // 0.4 s is 24 frames of 1/60 s, so the first frame that counts moves a linear tween by 1/24.
    EXPECT_FLOAT_EQ(maker->value, 1.0f / 24.0f);
    Step(30);
    // Measured in frame numbers, so a completion one frame early or late shows; the 30 frames
    // stepped leave room for either.
    EXPECT_EQ(maker->completedAt - maker->madeAt, 24);

    float between = 0.0f;
    Tweens::To([&] { return between; }, [&](float v) { between = v; }, 1.0f, 0.4f)->SetEase(Ease::Linear);
    Step();
    // Made outside any Update, this one gets the whole of the next frame: 1/24 after one step,
    // where the tween above still stood at 0.
    EXPECT_FLOAT_EQ(between, 1.0f / 24.0f);
}

// A driver is stepped once a pass like any tween (no time in the frame that made it), ends with its
// completion once its step says so, and goes without completion when every tween is killed.
TEST_F(EngineTest, ADriverStepsEveryPassUntilItSaysItIsDone) {
    struct MakesDrivers : Component {
        std::vector<float> steps;
        int completions = 0;
        void Update() override {
            if (!steps.empty() || completions > 0) return;
            Tweens::Every([this](float dt) {
                steps.push_back(dt);
                return steps.size() < 4;
            })->OnComplete([this] { ++completions; });
        }
    };
    auto* maker = GameObject::Create("maker")->AddComponent<MakesDrivers>();
    Step(10);
    ASSERT_EQ(maker->steps.size(), 4u);
    EXPECT_EQ(maker->steps[0], 0.0f);
    for (size_t i = 1; i < maker->steps.size(); ++i) EXPECT_FLOAT_EQ(maker->steps[i], 1.0f / 60.0f);
    EXPECT_EQ(maker->completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    int passes = 0, completions = 0;
    Tweens::Every([&](float) { return ++passes < 1000; })->OnComplete([&] { ++completions; });
    Step(3);
    EXPECT_EQ(Tweens::KillAll(), 1);
    Step(3);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(completions, 0);
}
