#pragma once
// Waiting tasks as C++20 coroutines, owned by a component:
//
//   Task Fade() { co_await WaitForSeconds(0.5f); ...; co_await WaitForEndOfFrame(); ... }
//   Tasks::Start(this, Fade());
//
// A started task runs its first step at once. `WaitForEndOfFrame` resumes in the end-of-frame phase of the
// current frame; `WaitForSeconds(t)` resumes in the first frame, after the Update pass, in which at least t
// seconds of scaled time have passed (never while the time scale is 0); `NextFrame` resumes after the next
// frame's Update pass. A task whose owner is destroyed is dropped without resuming. An exception that
// leaves a task ends the program with a message on stderr.
#include <memory>

#include "platform/time/Coroutine.h"

class Component;

class Task {
public:
    struct promise_type {
        Task get_return_object() { return Task{co::coroutine_handle<promise_type>::from_promise(*this)}; }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // A task that throws is a fault in the game: the program ends at once, saying what was thrown,
        // rather than going on with a task that silently stopped half-way.
        [[noreturn]] void unhandled_exception() noexcept;
    };
    Task() = default;
    explicit Task(co::coroutine_handle<promise_type> h) : _h(h) {}
    Task(Task&& o) noexcept : _h(o._h) { o._h = {}; }
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = o._h;
            o._h = {};
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (_h) _h.destroy();
    }
    co::coroutine_handle<promise_type> Release() {
        auto h = _h;
        _h = {};
        return h;
    }

private:
    co::coroutine_handle<promise_type> _h;
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

class Tasks {
public:
    // Starts `task` on behalf of `owner` (may be null for a task that lives until Reset). Returns an id.
    static int Start(Component* owner, Task task);
    static void Stop(int id);
    static void StopAll(Component* owner);
    static int RunningCount();
    static int OwnerCount();
    static bool OwnerAt(int index, Component*& owner);  // false: no running task at that index

    // Engine side.
    static void ResumeAfterUpdate();  // seconds waits and next-frame waits
    static void ResumeEndOfFrame();
    static void Reset();
};
