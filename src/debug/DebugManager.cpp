#include "debug/DebugManager.h"

#include <algorithm>

#include "debug/CUICanvas.h"
#include "debug/DebugMacro.h"
#include "platform/io/ProgramOptions.h"
#include "platform/services/DebugConsole.h"
#include "platform/time/Time.h"
#include "services/ScreenMonitor.h"

namespace {
constexpr Color PanelColor{0.2f, 0.2f, 0.2f, 0.9f};
constexpr Color TextColor{0.8f, 0.8f, 0.8f, 1.0f};
constexpr Color BarTrackColor{0.08f, 0.08f, 0.08f, 0.9f};
constexpr Color BarFillColor{0.3f, 0.75f, 0.45f, 1.0f};
constexpr float Margin = 12.0f;
constexpr float Padding = 8.0f;
constexpr int PanelColumns = 25;
constexpr float BarHeight = 5.0f;
constexpr float BarGap = 8.0f;  // below each bar: the next line's capitals reach the top of their cell
constexpr float MiB = 1024.0f * 1024.0f;
constexpr float BannerReserve = 100.0f;  // a 320 x 50 banner at the bottom, in design units

float Ratio(int64_t part, int64_t whole) {
    if (whole <= 0) return 0.0f;
    return std::clamp(static_cast<float>(part) / static_cast<float>(whole), 0.0f, 1.0f);
}
}  // namespace

void DebugManager::Awake() { AwakePersistent(); }

::CUICanvas* DebugManager::CUICanvas() const { return _cuiCanvas.Get(); }
void DebugManager::SetCUICanvas(::CUICanvas* canvas) { _cuiCanvas = WeakRef<::CUICanvas>(canvas); }

void DebugManager::ManagedStart() {
    _overlayEnabled = _overlayEnabled || ProgramOptions::current().debugOverlay;
}

void DebugManager::ManagedUpdate() {
    if (!_overlayEnabled) return;
    UpdateFpsMonitor();
    UpdateCpuMonitor();
    UpdateMemoryMonitor();
}

void DebugManager::UpdateFpsMonitor() {
    float dt = Time::deltaTime();
    float s = Time::timeScale();
    if (dt <= 0.0f) {
        // Paused (time scale 0): the scaled step says nothing about the real rate, and s / dt would be
        // 0 / 0. The window runs on the real step instead.
        dt = Time::unscaledDeltaTime();
        s = 1.0f;
        if (dt <= 0.0f) return;
    }
    _timeleft -= dt;
    _accum += s / dt;
    _frames += 1;
    if (_timeleft < 0.0f) {
        _fps = _accum / static_cast<float>(_frames);
        _accum = 0.0f;
        _timeleft = FpsWindow;
        _frames = 0;
    }
}

void DebugManager::UpdateCpuMonitor() {
    _updateSeconds = DebugConsole::lastUpdateSeconds();
    _renderSeconds = DebugConsole::lastRenderSeconds();
}

void DebugManager::UpdateMemoryMonitor() {
    DebugConsole::Memory memory = DebugConsole::ReadMemory();
    if (memory.collectionCount != _monoGCCount) {
        float now = Time::realtimeSinceStartup();
        _monoCollectDeltaTime = now - _monoCollectLastTime;
        _monoCollectLastTime = now;
        _monoUsedSize = memory.heapUsedBytes;
        _monoHeapSize = memory.heapSizeBytes;
        _monoGCCount = memory.collectionCount;
    }
    int64_t allocated = memory.allocatedBytes;
    int64_t reserved = memory.reservedBytes;

    // The block: frame rate, frame times, then the three memory lines with a fill bar under the last two,
    // in the bottom-left corner of the visible design area, above the safe area's bottom inset and the
    // banner's place: clear of the HUD and its pause button in the top corners.
    Vector2 visible = ScreenMonitor::VisibleSize();
    Vector2 screen = ScreenMonitor::ScreenSize();
    Rect safe = ScreenMonitor::SafeArea();
    float designPerPixel = screen.y > 0.0f ? visible.y / screen.y : 1.0f;
    float bottomInset = safe.y * designPerPixel;
    float width = static_cast<float>(PanelColumns * DebugMacro::FontWidth) + Padding * 2.0f;
    float lineHeight = static_cast<float>(DebugMacro::FontHeight);
    float height = lineHeight * 5.0f + (BarHeight + BarGap) * 2.0f + Padding * 2.0f;
    float x = safe.x * designPerPixel + Margin;
    float y = visible.y - std::max(0.0f, bottomInset) - BannerReserve - Margin - height;
    DebugMacro::DrawPlane(x, y, width, height, PanelColor);

    float tx = x + Padding;
    float ty = y + Padding;
    DrawFrameLines(tx, ty);
    ty += lineHeight * 2.0f;
    DebugMacro::DrawLabel(tx, ty, TextColor, "GC:{0:F1}", _monoCollectDeltaTime);
    ty += lineHeight;
    float barWidth = width - Padding * 2.0f;
    DebugMacro::DrawLabel(tx, ty, TextColor, "MONO:{0:f1}/{1:f1}MB", static_cast<float>(_monoUsedSize) / MiB,
                          static_cast<float>(_monoHeapSize) / MiB);
    ty += lineHeight;
    DebugMacro::DrawPlane(tx, ty, barWidth, BarHeight, BarTrackColor);
    DebugMacro::DrawPlane(tx, ty, barWidth * Ratio(_monoUsedSize, _monoHeapSize), BarHeight, BarFillColor);
    ty += BarHeight + BarGap;
    DebugMacro::DrawLabel(tx, ty, TextColor, "HEAP:{0:f1}/{1:f1}MB", static_cast<float>(allocated) / MiB,
                          static_cast<float>(reserved) / MiB);
    ty += lineHeight;
    DebugMacro::DrawPlane(tx, ty, barWidth, BarHeight, BarTrackColor);
    DebugMacro::DrawPlane(tx, ty, barWidth * Ratio(allocated, reserved), BarHeight, BarFillColor);
}

void DebugManager::DrawFrameLines(float x, float y) {
    DebugMacro::DrawLabel(x, y, TextColor, "FPS:{0:F1}", _fps);
    DebugMacro::DrawLabel(x, y + static_cast<float>(DebugMacro::FontHeight), TextColor,
                          "CPU:{0:F2}ms DRAW:{1:F2}ms", _updateSeconds * 1000.0, _renderSeconds * 1000.0);
}
