// Views and the controller: the order of Show and Hide, the visible list, the per-frame call and the
// back-key walk, driven through whole frames with scripted keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "services/ViewBehaviour.h"
#include "services/ViewController.h"

namespace {

using Strings = std::vector<std::string>;
// Shared by all views, so the entries also show the order of calls between different views. Tests
// clear it after their preparation to keep only what the step under test causes.
Strings g_log;

// Logs what it is asked; answers the back key with `consume`. In OnShow and OnHide it also logs whether
// it is already/still in the visible list and its flag, which is how the order of the steps shows.
class LogView : public ViewBehaviour {
public:
    bool consume = false;
    std::function<void(LogView&)> onBack;  // an extra action, run before answering

    // Looks in the controller's list rather than at the view's own flag, so that the two can
    // disagree in the log.
    bool Listed() const {
        const auto& v = ViewController::Instance().GetVisibleViews();
        return std::find(v.begin(), v.end(), this) != v.end();
    }

protected:
    void OnShow() override { g_log.push_back("show:" + Name() + Flags()); }
    void OnHide() override { g_log.push_back("hide:" + Name() + Flags()); }
    void OnVisibleUpdate() override { g_log.push_back("update:" + Name()); }
    // The entry is written before the extra action runs, so "back:B" stands ahead of a "hide:B"
    // that the action causes. The answer is read last, after any change the action made to it.
    bool OnBackButtonPressed() override {
        g_log.push_back("back:" + Name());
        if (onBack) onBack(*this);
        return consume;
    }

private:
    std::string Name() const { return gameObject()->name(); }
    std::string Flags() const {
        return std::string(Listed() ? " listed" : " unlisted") + (IsVisible() ? " visible" : " hidden");
    }
};

// Stands in for the application object: drives the controller once per frame.
class Driver : public Component {
protected:
    // Runs inside Engine::Frame, so these tests never call the controller's update themselves.
    void Update() override { ViewController::Instance().ManagedUpdate(); }
};

struct Keys : IInputSource {
    std::vector<KeyCode> next;
    void Sample(int, InputState& s) override {
        // Replaces the keys of the last sample, even with an empty list, and is then used up: a
        // scripted key is down for one sample only.
        s.keysDown = next;
        next.clear();
    }
};

// The members are public because the case scripts reach a, b and c through a ViewTest&, which
// protected access would not allow from a derived test class.
class ViewTest : public ::testing::Test {
public:
    // Also called by the table tests between cases, so it has to rebuild everything: engine, log,
    // key source, driver and three fresh views.
    void SetUp() override {
        Engine::Reset();
        g_log.clear();
        Input::AddSource(&keys);
        GameObject::Create("AppDelegate")->AddComponent<Driver>();
        a = Make("A");
        b = Make("B");
        c = Make("C");
        // One frame with nothing shown, so that the tests begin with components that have already
        // been through a frame. Whatever it logs is thrown away.
        Engine::Frame(Dt);
        g_log.clear();
    }
    void TearDown() override { Engine::Reset(); }

    static LogView* Make(const char* name) { return GameObject::Create(name)->AddComponent<LogView>(); }
    void Frame(std::vector<KeyCode> k = {}) {
        keys.next = std::move(k);
        Engine::Frame(Dt);
    }
    void Back() { Frame({KeyCode::Backspace}); }
    static std::vector<std::string> Visible() {
        std::vector<std::string> out;
        for (ViewBehaviour* v : ViewController::Instance().GetVisibleViews())
            out.push_back(v->gameObject()->name());
        return out;
    }
    // Compares addresses and never reads through v, since it is also asked about a view that has
    // been destroyed.
    static bool Managed(const ViewBehaviour* v) {
        const auto& m = ViewController::Instance().GetManagedViews();
        return std::find(m.begin(), m.end(), v) != m.end();
    }
    static std::vector<std::string> Log() { return g_log; }
    // The log without the per-frame calls.
    static std::vector<std::string> Events() {
        Strings out;
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test.
        for (const auto& s : g_log)
            if (s.rfind("update:", 0) != 0) out.push_back(s);
        return out;
    }

    static constexpr float Dt = 1.0f / 60.0f;
    Keys keys;
    LogView *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ViewTest, ShowListsBeforeOnShowAndHideUnlistsAfterOnHide) {
    EXPECT_TRUE(a->Show());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(a->Show());  // already visible: nothing, OnShow not called again
    EXPECT_TRUE(a->Hide());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(a->Hide());
    // Exactly two entries: the repeated Show and Hide called no hook. The hide entry still reads
    // "listed visible", so both the list and the flag change after OnHide.
    EXPECT_EQ(Log(), (Strings{"show:A listed visible", "hide:A listed visible"}));
    EXPECT_TRUE(Visible().empty());
}

TEST_F(ViewTest, VisibleListKeepsTheOrderOfShowing) {
    const struct {
        const char* name;
        // A plain function pointer is enough, as the scripts capture nothing and get the fixture
        // as their argument.
        void (*script)(ViewTest&);
        Strings visible;
    } cases[] = {
        {"shown in turn", [](ViewTest& t) { t.a->Show(), t.b->Show(), t.c->Show(); }, {"A", "B", "C"}},
        {"showing a visible view again does not move it",
         [](ViewTest& t) { t.a->Show(), t.b->Show(), t.a->Show(); },
         {"A", "B"}},
        {"shown again after a hide moves to the end",
         [](ViewTest& t) { t.a->Show(), t.b->Show(), t.a->Hide(), t.a->Show(); },
         {"B", "A"}},
        {"hiding from the middle",
         [](ViewTest& t) { t.a->Show(), t.b->Show(), t.c->Show(), t.b->Hide(); },
         {"A", "C"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        // The cases share one fixture object, so each starts from a rebuilt engine; a, b and c
        // point to new views after SetUp.
        TearDown();
        SetUp();
        cs.script(*this);
        EXPECT_EQ(Visible(), cs.visible);
    }
}

TEST_F(ViewTest, VisibleViewsGetOneCallPerFrameInShowOrder) {
    // Shown against the order of creation, so the expected B before A can only come from the order
    // of Show.
    b->Show();
    a->Show();
    g_log.clear();
    Frame();
    Frame();
    EXPECT_EQ(Log(), (Strings{"update:B", "update:A", "update:B", "update:A"}));
}

TEST_F(ViewTest, BackKeyWalksFromTheNewestVisibleViewUntilOneConsumesIt) {
    const struct {
        const char* name;
        void (*script)(ViewTest&);
        Strings asked;
    } cases[] = {
        {"newest consumes", [](ViewTest& t) { t.a->Show(), t.b->Show(), t.b->consume = true; }, {"back:B"}},
        {"newest declines, the one before is asked",
         [](ViewTest& t) { t.a->Show(), t.b->Show(), t.a->consume = true; },
         {"back:B", "back:A"}},
        {"nobody consumes: every visible view once, then nothing",
         [](ViewTest& t) { t.a->Show(), t.b->Show(), t.c->Show(); },
         {"back:C", "back:B", "back:A"}},
        {"re-shown view is asked first",
         [](ViewTest& t) { t.a->Show(), t.b->Show(), t.a->Hide(), t.a->Show(); },
         {"back:A", "back:B"}},
        {"hidden views are not asked",
         [](ViewTest& t) { t.a->Show(), t.b->Show(), t.b->Hide(); },
         {"back:A"}},
        {"no visible view: nothing", [](ViewTest&) {}, {}},
        {"a consumer that hides itself and shows another ends the walk",
         [](ViewTest& t) {
             // B changes the visible list in the middle of the walk, from A, B to A, C. Its true
             // answer still ends the walk, so neither A nor the new C is asked.
             t.a->Show(), t.b->Show();
             t.b->consume = true;
             // The reference stays valid because the action runs inside Back(), while the fixture
             // is alive.
             t.b->onBack = [&t](LogView& v) {
                 v.Hide();
                 t.c->Show();
             };
         },
         {"back:B", "hide:B listed visible", "show:C listed visible"}},
        {"a decliner that hides itself does not stop the walk",
         [](ViewTest& t) {
             // B leaves the list while it is being asked, and A must still get its turn: the walk
             // may neither skip a view nor stop when the list shrinks.
             t.a->Show(), t.b->Show();
             t.b->onBack = [](LogView& v) { v.Hide(); };
         },
         {"back:B", "hide:B listed visible", "back:A"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        TearDown();
        SetUp();
        cs.script(*this);
        // Drops the entries of the script's own Show and Hide calls; what remains comes from the
        // key.
        g_log.clear();
        Back();
        // Events and not Log, because the same frame also makes the per-frame calls to the visible
        // views.
        EXPECT_EQ(Events(), cs.asked);
    }
}

TEST_F(ViewTest, OnlyBackspaceIsTheBackKeyOnTheDesktop) {
    a->Show();
    g_log.clear();
    Frame({KeyCode::Escape, KeyCode::Return});
    // One more frame without keys, so that a late answer to the two keys would show too.
    Frame();
    EXPECT_TRUE(Events().empty());
    Back();
    EXPECT_EQ(Events(), (Strings{"back:A"}));

    // The choice of key is a function of the platform passed in, so the Android answer can be
    // checked on a desktop.
    EXPECT_EQ(ViewController::BackKey(RuntimePlatform::LinuxPlayer), KeyCode::Backspace);
    EXPECT_EQ(ViewController::BackKey(RuntimePlatform::Android), KeyCode::Escape);
}

// A view whose scene goes away while it is shown: it leaves both lists, quietly.
TEST_F(ViewTest, ViewDestroyedOrDeactivatedWhileVisibleLeavesBothListsWithoutOnHide) {
    const struct {
        const char* name;
        void (*end)(LogView*);
    } cases[] = {
        {"destroyed", [](LogView* v) { GameObject::Destroy(v->gameObject()); }},
        {"component destroyed", [](LogView* v) { GameObject::Destroy(v); }},
        {"deactivated", [](LogView* v) { v->gameObject()->SetActive(false); }},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        TearDown();
        SetUp();
        a->Show();
        b->Show();
        g_log.clear();
        cs.end(b);
        Frame();  // destroys happen at the end of the frame
        EXPECT_EQ(Visible(), (Strings{"A"}));
        // This also holds for the deactivated case, where B's object still exists: being inactive
        // is enough to leave the managed list.
        EXPECT_FALSE(Managed(b));
        EXPECT_TRUE(Managed(a));
        Back();
        EXPECT_EQ(Events(), (Strings{"back:A"}));  // no OnHide for B, and B is not asked
    }
}

TEST_F(ViewTest, ViewsAreManagedInCreationOrderFromTheirCreation) {
    const auto& m = ViewController::Instance().GetManagedViews();
    // Copied into a vector so that the whole order can be compared at once.
    EXPECT_EQ((std::vector<ViewBehaviour*>(m.begin(), m.end())), (std::vector<ViewBehaviour*>{a, b, c}));
    // Built inactive: not created yet, so not managed until it wakes.
    GameObject* late = GameObject::Create("Late");
    // Switched off before the component is added; on an active object the view would be managed
    // from the moment it is added.
    late->SetActive(false);
    LogView* d = late->AddComponent<LogView>();
    EXPECT_FALSE(Managed(d));
    late->SetActive(true);
    // No frame in between: activating the object registers the view at once.
    EXPECT_TRUE(Managed(d));
}

}  // namespace
