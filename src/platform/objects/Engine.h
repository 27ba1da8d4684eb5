#pragma once
// The frame loop. One frame, always in this order:
//   1. time advances (scaled delta = raw delta capped at Time::MaxDelta, times the time scale)
//   2. input is sampled
//   3. Start hooks of components that became ready (persistent scene first, then load order)
//   4. Update hooks (persistent scene first, so the application object drives the services before
//      any scene controller; within a scene, objects in creation order, components in order)
//   5. tasks waiting on seconds or the next frame resume
//   6. tweens advance
//   7. LateUpdate hooks
//   8. tasks waiting for the end of the frame resume
//   9. deferred destroys, then scene loads
//  10. render, 11. present (whatever the render hook does; nothing when headless without screenshots)
#include <functional>

class Engine {
public:
    // Runs one frame with `rawDelta` seconds of wall time (fixed when headless).
    static void Frame(float rawDelta);
    static void SetRenderHook(std::function<void()> render);
    // A frame that runs several steps draws only its last; a frame with no step to run draws again.
    static void SetRenderSkipped(bool skipped);
    static void RenderOnly();
    // Called after step 9, before render: trace writers, invariant checks.
    static void SetEndOfFrameHook(std::function<void()> hook);
    static float realtime();
    // Tears down every scene, task, tween and input source; for tests and shutdown.
    static void Reset();
};
