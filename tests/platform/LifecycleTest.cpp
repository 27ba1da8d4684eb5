// The hook semantics the game takes for granted: when Awake, OnEnable, Start, Update, OnDisable and OnDestroy
// run, and what survives hooks that change the scene while it is being stepped or torn down.
#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/Prefab.h"
#include "platform/objects/Scene.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Reads in Awake what its recipe wires after adding it.
class Wired : public Component {
public:
    Recorder* target = nullptr;
    bool sawTarget = false;
    // -1 tells an Awake that never ran from one that saw no children.
    int childrenSeen = -1;

protected:
    void Awake() override {
        sawTarget = target != nullptr;
        childrenSeen = transform()->childCount();
        Note("Wired.Awake");
    }
};

// Has no hooks and notes nothing, so the lookup test can tell markers apart by pointer alone.
struct Marker : Component {};

// Compares the whole event text, so "p.OnDisable" has to be given in full, unlike the partial
// texts passed to EventsOf.
bool Happened(const std::string& e) {
    return std::find(Events().begin(), Events().end(), e) != Events().end();
}
}  // namespace

TEST_F(EngineTest, AwakeRunsOnceTheWholeTreeIsBuiltAndWired) {
    Wired* wired = nullptr;
    Recorder* sleeper = nullptr;
    // The component is added before its target and children exist. If Awake ran inside
    // AddComponent here, sawTarget would be false and childrenSeen 0.
    auto build = [&](GameObject& root) {
        wired = root.AddComponent<Wired>();
        wired->target = MakeRecorder("child", root.transform());
        sleeper = MakeRecorder("sleeper", root.transform());
        // Switched off while the tree is still being built, which is why its Awake is held back
        // and not just its OnEnable.
        sleeper->gameObject()->SetActive(false);
    };
    struct Way {
        const char* name;
        std::function<void()> run;
    };
    // The recipe refers to the local build, so it may run only while this test is running.
    SceneManager::Register("S", [&](Scene&) { build(*GameObject::Create("root")); });
    const Way ways[] = {
        {"Instantiate",
         [&] {
             Instantiate(Prefab{"root", build});
         }},
        {"scene set-up", [&] { SceneManager::LoadScene("S"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Events().clear();
        way.run();
        EXPECT_TRUE(wired->sawTarget);
        // The count is 2 because the inactive sleeper is a child like the other one.
        EXPECT_EQ(wired->childrenSeen, 2);
        EXPECT_THAT(Events(),
                    ElementsAre("Wired.Awake", "child.Awake", "child.OnEnable"));  // inactive: later
        // The first activation has to make up for the missed Awake, and OnEnable follows it
        // directly.
        Events().clear();
        sleeper->gameObject()->SetActive(true);
        EXPECT_THAT(Events(), ElementsAre("sleeper.Awake", "sleeper.OnEnable"));
    }
}

TEST_F(EngineTest, StartRunsOnceForTheWholeSceneBeforeAnyUpdate) {
    bool secondAwake = false, secondAwakeAtFirstStart = false;
    Recorder* first = nullptr;
    SceneManager::Register("S", [&](Scene&) {
        first = MakeRecorder("first");
        first->onStart = [&](Recorder&) { secondAwakeAtFirstStart = secondAwake; };
        // The hook is set after MakeRecorder returns and still catches Awake, because objects made
        // by a scene recipe wake when the recipe has finished. Outside a set-up this would be too
        // late.
        MakeRecorder("second")->onAwake = [&](Recorder&) { secondAwake = true; };
    });
    SceneManager::LoadScene("S");
    Events().clear();
    Step();
    EXPECT_TRUE(secondAwakeAtFirstStart);
    // "first.S" picks out Start and leaves Update and LateUpdate aside.
    EXPECT_THAT(EventsOf("first.S"), ElementsAre("first.Start"));
    EXPECT_THAT(Events(), ElementsAre("first.Start", "second.Start", "first.Update", "second.Update",
                                      "first.LateUpdate", "second.LateUpdate"));

    // A component added during an Update wakes at once, starts next frame, before its first Update.
    first->onUpdate = [](Recorder& self) {
        // The Step above was frame 1, so the next one is frame 2. Without this check a further
        // "late" component would be added in every later frame.
        if (Time::frameCount() == 2) self.gameObject()->AddComponent<Recorder>("late");
    };
    Events().clear();
    Step();
    // The new component gets neither Update nor LateUpdate in the frame that adds it.
    EXPECT_THAT(EventsOf("late"), ElementsAre("late.Awake", "late.OnEnable"));
    Events().clear();
    Step(2);
    // Two frames give one Start and two rounds of Update and LateUpdate.
    EXPECT_THAT(EventsOf("late"), ElementsAre("late.Start", "late.Update", "late.LateUpdate", "late.Update",
                                              "late.LateUpdate"));
    // Adding a component to an object that has already started does not start its older components
    // again.
    EXPECT_THAT(EventsOf("first.Start"), IsEmpty());
}

TEST_F(EngineTest, SwitchedOffComponentsGetNoStepsAndKeepTheirState) {
    // The two event lists hold the difference between the cases: switching the object off reaches
    // the child's component too, while disabling the component touches nothing but itself.
    struct Case {
        const char* name;
        std::function<void(Recorder*, bool)> set;
        std::vector<std::string> offEvents, onEvents;
    };
    const Case cases[] = {
        {"object deactivated",
         [](Recorder* r, bool on) { r->gameObject()->SetActive(on); },
         {"r.OnDisable", "c.OnDisable"},
         {"r.OnEnable", "c.OnEnable"}},
        {"component disabled",
         [](Recorder* r, bool on) { r->SetEnabled(on); },
         {"r.OnDisable"},
         {"r.OnEnable"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Starts the case from an empty world, so the update counts below do not depend on the
        // case before.
        Engine::Reset();
        Recorder* r = MakeRecorder("r");
        MakeRecorder("c", r->transform());
        Step(3);
        Events().clear();
        tc.set(r, false);
        EXPECT_EQ(Events(), tc.offEvents);
        Step(5);
        // Three updates before the switch, none in the five frames after it, and the count is kept
        // rather than reset.
        EXPECT_EQ(r->updates, 3);
        Events().clear();
        tc.set(r, true);
        EXPECT_EQ(Events(), tc.onEvents);
        Step();
        // The count goes on from 3 to 4 in the first frame after switching on.
        EXPECT_EQ(r->updates, 4);
        // The events since switching on include one whole frame, so a repeated Start would show
        // here.
        EXPECT_FALSE(Happened("r.Start"));
    }
}

TEST_F(EngineTest, AHookThatSwitchesAnObjectOffStopsItsRemainingEnableHooks) {
    Recorder* parent = MakeRecorder("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    // AddComponent has already run c1's OnEnable when it returns, because the parent is active.
    // The hook therefore fires for the first time at the SetActive(true) below, in the middle of
    // that activation.
    child->AddComponent<Recorder>("c1")->onEnable = [&](Recorder&) {
        parent->gameObject()->SetActive(false);
    };
    child->AddComponent<Recorder>("c2");
    parent->gameObject()->SetActive(false);
    Events().clear();
    parent->gameObject()->SetActive(true);
    EXPECT_FALSE(parent->gameObject()->activeInHierarchy());
    // c2 comes after c1 on the same object. The walk has to look at the active state again after
    // c1's hook, or c2 would be enabled under an inactive parent.
    EXPECT_FALSE(Happened("c2.OnEnable"));
    // GetComponent gives the first component, c1. With its hook left in place the next activation
    // would be undone in the same way.
    child->GetComponent<Recorder>()->onEnable = nullptr;
    Events().clear();
    parent->gameObject()->SetActive(true);
    // The interrupted activation leaves no stale enabled state behind: all three components get
    // OnEnable once, parent first.
    EXPECT_THAT(Events(), ElementsAre("parent.OnEnable", "c1.OnEnable", "c2.OnEnable"));
}

TEST_F(EngineTest, ReparentingAcrossActiveAndInactiveParentsRunsTheEnableHooks) {
    Recorder* on = MakeRecorder("on");
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    // Created under an active parent, so its Awake and OnEnable are over before the events are
    // cleared.
    Recorder* moved = MakeRecorder("moved", on->transform());
    Events().clear();
    moved->transform()->SetParent(off->transform());
    EXPECT_THAT(Events(), ElementsAre("moved.OnDisable"));
    Step();
    // The object was moved before its first frame, so it has had no update at all.
    EXPECT_EQ(moved->updates, 0);
    Events().clear();
    moved->transform()->SetParent(on->transform());
    // OnEnable comes alone, as Awake ran when the object was made and is not repeated.
    EXPECT_THAT(Events(), ElementsAre("moved.OnEnable"));

    // A parent can't become its own descendant.
    on->transform()->SetParent(moved->transform());
    // The refused call changes neither link: the would-be child stays a root and the other stays
    // under it. Accepting it would close a loop that a walk up or down the tree could not leave.
    EXPECT_EQ(on->transform()->parent(), nullptr);
    EXPECT_EQ(moved->transform()->parent(), on->transform());
}

TEST_F(EngineTest, DestroyIsDeferredToTheFrameEndAndTakesTheChildren) {
    Recorder* keep = MakeRecorder("keep");
    Recorder* parent = MakeRecorder("p");
    Recorder* child = MakeRecorder("c", parent->transform());
    // Weak references follow the destroy mark, not the memory: they read as empty as soon as
    // Destroy is called, while the raw pointers stay usable until the end of the frame.
    WeakRef<Recorder> parentRef(parent), childRef(child);
    Step();
    bool usable = false, hooksEarly = true;
    // keep was made first, so this runs before the turn of p and c in the same frame.
    keep->onUpdate = [&](Recorder&) {
        GameObject::Destroy(parent->gameObject());
        // Reads the name and the parent link through raw pointers after Destroy, which holds
        // because the objects are freed later in the frame.
        usable = parent->gameObject()->name() == "p" && child->transform()->parent() == parent->transform();
        hooksEarly = Happened("p.OnDisable") || Happened("c.OnDestroy");
        EXPECT_TRUE(child->gameObject()->IsDestroyed());
        EXPECT_FALSE(parentRef);
        EXPECT_FALSE(childRef);
    };
    // Looks once more in the late phase, since teardown could otherwise slip in between Update and
    // LateUpdate unnoticed.
    keep->onLateUpdate = [&](Recorder&) { hooksEarly = hooksEarly || Happened("p.OnDisable"); };
    Events().clear();
    Step();
    // The hooks use parent and child, which were freed at the end of that Step, so they have to be
    // gone before the next one.
    keep->onUpdate = keep->onLateUpdate = nullptr;
    EXPECT_TRUE(usable);
    EXPECT_FALSE(hooksEarly);
    EXPECT_THAT(EventsOf("p."), ElementsAre("p.OnDisable", "p.OnDestroy"));
    EXPECT_THAT(EventsOf("c."), ElementsAre("c.OnDisable", "c.OnDestroy"));
    EXPECT_FALSE(Happened("p.Update") || Happened("c.Update"));        // already marked when their turn came
    EXPECT_EQ(SceneManager::PersistentScene()->objects().size(), 1u);  // keep only

    // Destroying a component leaves its object and the other components.
    GameObject* host = GameObject::Create("host");
    Recorder* a = host->AddComponent<Recorder>("a");
    host->AddComponent<Recorder>("b");
    GameObject::Destroy(a);
    // The lookup passes over the destroyed component at once, although it leaves the object's list
    // at the end of the frame.
    EXPECT_EQ(host->GetComponent<Recorder>()->tag, "b");
    Events().clear();
    Step();
    EXPECT_THAT(EventsOf("a."), ElementsAre("a.OnDisable", "a.OnDestroy"));
    // By now the list has been trimmed from two components to one, and the object itself lives on.
    EXPECT_EQ(host->components().size(), 1u);
}

TEST_F(EngineTest, AComponentThatDestroysItselfInAwakeGetsOnlyOnDestroy) {
    SceneManager::Register("S", [](Scene&) {
        GameObject* o = GameObject::Create("dup");
        // The component is marked before its OnEnable is due. As it was never enabled, no
        // OnDisable is owed when it goes.
        o->AddComponent<Recorder>("dup")->onAwake = [](Recorder& self) { GameObject::Destroy(&self); };
        o->AddComponent<Recorder>("other");
    });
    SceneManager::LoadScene("S");
    Step();
    EXPECT_THAT(EventsOf("dup"), ElementsAre("dup.Awake", "dup.OnDestroy"));
    // The destroyed component shares its object with this one, which must still be woken, started
    // and stepped.
    EXPECT_TRUE(Happened("other.Update"));
}

// Each case acts in b's Update (a, b and c made in that order); a and c must still be stepped once and the
// memory must stay sound (run under the sanitizers).
TEST_F(EngineTest, HooksMayChangeTheSceneWhileItIsStepped) {
    struct Case {
        const char* name;
        std::function<void(Recorder& b, Recorder& c)> act;
        // How often c is updated in the frame of the change: 0 where b takes it out before its
        // turn, otherwise 1.
        int cUpdates;
    };
    const Case cases[] = {
        {"adds a component", [](Recorder& b, Recorder&) { b.gameObject()->AddComponent<Recorder>("added"); },
         1},
        {"creates many objects",
         [](Recorder&, Recorder&) {
             // A hundred additions are enough to outgrow a vector's storage, so a reference or
             // iterator kept across the hook would dangle.
             for (int i = 0; i < 100; ++i) MakeRecorder("x");
         },
         1},
        {"keeps itself across loads",
         [](Recorder& b, Recorder&) { GameObject::DontDestroyOnLoad(b.gameObject()); }, 1},
        {"destroys itself", [](Recorder& b, Recorder&) { GameObject::Destroy(b.gameObject()); }, 1},
        {"destroys the next object", [](Recorder&, Recorder& c) { GameObject::Destroy(c.gameObject()); }, 0},
        {"deactivates the next object", [](Recorder&, Recorder& c) { c.gameObject()->SetActive(false); }, 0},
        {"reparents itself under the next",
         [](Recorder& b, Recorder& c) { b.transform()->SetParent(c.transform()); }, 1},
        {"asks for a load", [](Recorder&, Recorder&) { SceneManager::LoadScene("S"); }, 1},
    };
    // The scene's recipe fills these in, so after a load they point at the newest a, b and c,
    // which is why they are read again after LoadScene.
    Recorder *a = nullptr, *b = nullptr, *c = nullptr;
    RegisterAbcScene(a, b, c);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::Reset();
        SceneManager::LoadScene("S");
        Step();
        // The hook is set after the first frame, so the change falls into a frame in which all
        // three have already started.
        b->onUpdate = [&](Recorder& self) { tc.act(self, *c); };
        // Taken before the change so that it tells afterwards whether this b is still alive.
        WeakRef<Recorder> bRef(b);
        Events().clear();
        Step();
        // Exactly one: an object that moves within the lists must not make a neighbour be skipped
        // or stepped twice.
        EXPECT_EQ(CountUpdates("a"), 1);
        EXPECT_EQ(CountUpdates("b"), 1);
        EXPECT_EQ(CountUpdates("c"), tc.cUpdates);
        // A component added during Update waits for the next frame, even though its object is
        // being stepped right now.
        EXPECT_EQ(CountUpdates("added"), 0);
        // In "destroys itself" b has been freed, and after the reload it is a new object without
        // the hook, so the pointer is used only while the old one lives. Clearing the hook keeps
        // the two frames below from repeating the change.
        if (bRef) b->onUpdate = nullptr;
        Step(2);
    }
}

TEST_F(EngineTest, HooksMayChangeTheSceneWhileItIsTornDown) {
    Recorder* other = MakeRecorder("other");
    Recorder* otherPart = other->gameObject()->AddComponent<Recorder>("otherPart");
    Recorder* dying = MakeRecorder("dying");
    // Adds a component to an object whose components are being disabled at that moment, so the
    // list grows during its own teardown.
    dying->onDisable = [](Recorder& self) { self.gameObject()->AddComponent<Recorder>("lateAdd"); };
    // Runs inside the frame-end teardown and asks for more of it: a new child under the dying
    // object, then a component and the object that owns it, so the two requests overlap.
    dying->onDestroy = [&](Recorder& self) {
        MakeRecorder("orphan", self.transform());
        GameObject::Destroy(otherPart);
        GameObject::Destroy(other->gameObject());
    };
    Step();
    GameObject::Destroy(dying->gameObject());
    Step();
    // Everything is gone after one Step, so destroys asked for during the teardown are carried out
    // in the same frame end and not left for the next.
    EXPECT_TRUE(SceneManager::PersistentScene()->objects().empty());
    EXPECT_FALSE(Happened("orphan.Awake"));  // born under a dying parent: goes with it, no hooks
    EXPECT_TRUE(Happened("other.OnDestroy"));
    Step();  // nothing left over that points at freed objects
}

TEST_F(EngineTest, FindFirstActiveTakesTheFirstLiveComponentInCreationOrder) {
    // The objects are made in the order in which the search meets them, with three that must be
    // passed over for different reasons: inactive, disabled and destroyed.
    GameObject* off = GameObject::Create("off");
    off->AddComponent<Marker>();
    off->SetActive(false);
    GameObject::Create("disabled")->AddComponent<Marker>()->SetEnabled(false);
    GameObject* gone = GameObject::Create("gone");
    gone->AddComponent<Marker>();
    GameObject::Destroy(gone);
    GameObject* two = GameObject::Create("two");
    // This object's first marker is disabled, so the search has to go on within the object and not
    // give it up after one component.
    two->AddComponent<Marker>()->SetEnabled(false);
    Marker* second = two->AddComponent<Marker>();
    Marker* last = GameObject::Create("last")->AddComponent<Marker>();

    EXPECT_EQ(FindFirstActive<Marker>(), second);
    // No Step follows: the mark alone is enough to hide the object from the search.
    GameObject::Destroy(two);
    EXPECT_EQ(FindFirstActive<Marker>(), last);
    off->SetActive(true);
    // Creation order decides, not the time of activation: off was made first, so it wins as soon
    // as it is active.
    EXPECT_EQ(FindFirstActive<Marker>(), off->GetComponent<Marker>());
}
