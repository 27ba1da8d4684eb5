#include "platform/time/Task.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/objects/Component.h"
#include "platform/objects/HookScope.h"
#include "platform/time/Time.h"

namespace {
enum class Wait { None, EndOfFrame, NextFrame, Seconds };
struct Running {
    int id;
    co::coroutine_handle<Task::promise_type> handle;
    Component* owner;
    std::weak_ptr<bool> ownerAlive;
    Wait wait = Wait::None;
    // Scaled time is summed in double so that, say, 60 frames of 1/60 s make a full second.
    double seconds = 0.0;
    double waited = 0.0;
    int waitFrame = 0;
    bool done = false;
};
struct State {
    std::vector<Running> tasks;
    int nextId = 1;
    Running* current = nullptr;
};
State& MakeState() {
    static State s;
    return s;
}
// Made at first use, then reached without the guard of a function's static: asked many times a frame.
State* g_state = nullptr;
inline State& S() { return g_state ? *g_state : *(g_state = &MakeState()); }

bool OwnerGone(const Running& r) {
    if (!r.owner) return false;
    // Only the component holds its token: while the token lives, so does the component, and its flag can
    // be read without taking a reference (every task asks this twice a frame).
    if (r.ownerAlive.expired()) return true;
    return !*r.owner->aliveToken() || r.owner->IsDestroyed();
}

// Resumes one task; it records its next wait through `current`.
void Step(size_t index) {
    auto& st = S();
    Running r = st.tasks[index];
    r.wait = Wait::None;
    st.tasks[index].wait = Wait::None;
    int id = r.id;
    // The vector may grow while the coroutine runs, so work on a copy and write back by id.
    Running* saved = st.current;
    Running local = r;
    st.current = &local;
    {
        HookScope scope(local.owner);
        local.handle.resume();
    }
    // Restored rather than cleared: a task may start another from inside its own step and must
    // still be able to record its own wait afterwards.
    st.current = saved;
    for (auto& t : st.tasks)
        if (t.id == id) {
            t.wait = local.wait;
            t.seconds = local.seconds;
            t.waited = local.waited;
            t.waitFrame = local.waitFrame;
            // A Stop during the step has set the flag on the list entry, so it is kept even if the
            // coroutine merely suspended.
            t.done = local.handle.done() || t.done;
            break;
        }
}

void Sweep() {
    auto& st = S();
    for (auto& t : st.tasks)
        if (!t.done && OwnerGone(t)) t.done = true;
    auto it = std::remove_if(st.tasks.begin(), st.tasks.end(), [](Running& t) {
        if (t.done) {
            t.handle.destroy();
            return true;
        }
        return false;
    });
    st.tasks.erase(it, st.tasks.end());
}

void Record(Wait w, float seconds) {
    auto* c = S().current;
    if (!c) return;
    c->wait = w;
    c->seconds = seconds;
    c->waited = 0.0;
    c->waitFrame = Time::frameCount();
}
}  // namespace

void WaitForEndOfFrame::await_suspend(co::coroutine_handle<>) const { Record(Wait::EndOfFrame, 0.0f); }
void NextFrame::await_suspend(co::coroutine_handle<>) const { Record(Wait::NextFrame, 0.0f); }
void WaitForSeconds::await_suspend(co::coroutine_handle<>) const { Record(Wait::Seconds, seconds); }

int Tasks::Start(Component* owner, Task task) {
    auto& st = S();
    Running r;
    r.id = st.nextId++;
    r.handle = task.Release();
    r.owner = owner;
    if (owner) r.ownerAlive = owner->aliveToken();
    // Ids start at 1, so 0 tells the caller that nothing was started.
    if (!r.handle) return 0;
    st.tasks.push_back(r);
    Step(st.tasks.size() - 1);
    return r.id;
}

void Tasks::Stop(int id) {
    for (auto& t : S().tasks)
        if (t.id == id) t.done = true;
    // Inside a step the stopped task may be the one executing, whose frame must not be destroyed
    // under it; the next sweep takes it.
    if (!S().current) Sweep();
}

void Tasks::StopAll(Component* owner) {
    for (auto& t : S().tasks)
        if (t.owner == owner) t.done = true;
    if (!S().current) Sweep();
}

int Tasks::RunningCount() {
    int n = 0;
    for (auto& t : S().tasks)
        if (!t.done && !OwnerGone(t)) ++n;
    return n;
}

// Counts ended entries too, so it is the bound for OwnerAt's index and not the number of running
// tasks.
int Tasks::OwnerCount() { return static_cast<int>(S().tasks.size()); }
bool Tasks::OwnerAt(int index, Component*& owner) {
    auto& tasks = S().tasks;
    if (index < 0 || index >= static_cast<int>(tasks.size())) return false;
    const Running& t = tasks[static_cast<size_t>(index)];
    if (t.done || OwnerGone(t)) return false;
    owner = t.owner;
    return true;
}

void Tasks::ResumeAfterUpdate() {
    auto& st = S();
    Sweep();
    size_t n = st.tasks.size();  // tasks started during this pass wait for the next one
    for (size_t i = 0; i < n && i < st.tasks.size(); ++i) {
        Running& t = st.tasks[i];
        if (t.done || OwnerGone(t)) continue;
        if (t.wait == Wait::Seconds) {
            if (t.waitFrame == Time::frameCount()) continue;  // counted from the next frame on
            // A wait of 0.1 s recorded in frame 10, with a steady delta of 0.04 s, reaches 0.04,
            // 0.08 and 0.12 and resumes in frame 13.
            t.waited += static_cast<double>(Time::deltaTime());
            // Step may grow the vector and leave t dangling, so nothing reads t after it.
            if (t.waited >= t.seconds) Step(i);
        } else if (t.wait == Wait::NextFrame && t.waitFrame < Time::frameCount()) {
            Step(i);
        }
    }
    Sweep();
}

void Tasks::ResumeEndOfFrame() {
    auto& st = S();
    Sweep();
    // A task that waits for the end of the frame again during this pass resumes next frame.
    static std::vector<int> ids;  // kept between frames so steady play allocates nothing
    ids.clear();
    for (auto& t : st.tasks)
        if (t.wait == Wait::EndOfFrame && !t.done) ids.push_back(t.id);
    for (int id : ids)
        for (size_t i = 0; i < st.tasks.size(); ++i)
            if (st.tasks[i].id == id) {
                if (!OwnerGone(st.tasks[i])) Step(i);
                break;
            }
    Sweep();
}

void Tasks::Reset() {
    // Not to be called from inside a task, whose own frame would be destroyed while it executes.
    for (auto& t : S().tasks) t.handle.destroy();
    S().tasks.clear();
    S().current = nullptr;
}

void Task::promise_type::unhandled_exception() noexcept {
    try {
        // Rethrown only so that the handlers below can tell its type.
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "loopburst: a task threw: %s\n", e.what());
    } catch (...) {
        std::fputs("loopburst: a task threw something that is no std::exception\n", stderr);
    }
    std::fflush(stderr);
    std::abort();
}
