#pragma once
// The debug overlay's persistent owner: holds the debug canvas that DebugMacro draws through and measures
// frame rate, frame times and memory. The application object calls ManagedStart once, on its first frame,
// and ManagedUpdate every frame right after the screen monitor. In a normal run both do nothing; with
// --debug-overlay they measure and draw the frame-rate, frame-time and memory lines in the top-right
// corner of the screen.
#include <cstdint>

#include "services/SingletonComponent.h"

class CUICanvas;

class DebugManager : public SingletonComponent<DebugManager> {
public:
    // Above the fade cover, so the figures stay readable through scene changes.
    static constexpr int CanvasDrawOrder = 32000;
    static constexpr float FpsWindow = 0.5f;

    void ManagedStart();
    void ManagedUpdate();

    ::CUICanvas* CUICanvas() const;
    void SetCUICanvas(::CUICanvas* canvas);

    // The overlay runs when --debug-overlay was given (read by ManagedStart), or when set here.
    bool IsOverlayEnabled() const { return _overlayEnabled; }
    // Last computed frames per second.
    float GetFps() const { return _fps; }

protected:
    void Awake() override;

private:
    void UpdateFpsMonitor();
    void UpdateCpuMonitor();
    void UpdateMemoryMonitor();
    void DrawFrameLines(float x, float y);

    WeakRef<::CUICanvas> _cuiCanvas;
    float _fps = 0.0f;
    float _accum = 0.0f;
    float _timeleft = 0.0f;
    int32_t _frames = 0;
    int32_t _monoGCCount = 0;
    int64_t _monoUsedSize = 0;
    int64_t _monoHeapSize = 0;
    float _monoCollectDeltaTime = 0.0f;
    float _monoCollectLastTime = 0.0f;

    double _updateSeconds = 0.0;
    double _renderSeconds = 0.0;
    bool _overlayEnabled = false;
};
