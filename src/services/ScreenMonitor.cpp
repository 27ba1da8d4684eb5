#include "services/ScreenMonitor.h"

#include "platform/app/Screen.h"
#include "platform/io/Trace.h"

void ScreenMonitor::Initialize() {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    s_screenSize = {w, h};
    s_safeArea = CalculateSafeArea();
    s_visibleSize = CalculateVisibleSize(w, h);
    s_safeAreaScreenScaleRatio = s_safeArea.height / h;
    s_referenceScreenScaleRatio = DesignResolution.y / h;
    s_measured = true;
    s_generation = Screen::generation();
    if (Trace::enabled()) {
        const Rect& a = s_safeArea;
        Trace::Write("screen", {{"size", {w, h}},
                                {"safeArea", {a.x, a.y, a.width, a.height}},
                                {"visibleSize", {s_visibleSize.x, s_visibleSize.y}},
                                {"safeAreaScale", s_safeAreaScreenScaleRatio},
                                {"referenceScale", s_referenceScreenScaleRatio}});
    }
}

Rect ScreenMonitor::CalculateSafeArea() { return Screen::safeArea(); }

// r compares the screen's shape with the design's, and the side with room to spare grows. A
// narrower 375 x 1334 screen has r = 0.5 and gives 750 x 2668; a wider 1500 x 1334 has r = 2 and
// gives 1500 x 1334.
Vector2 ScreenMonitor::CalculateVisibleSize(float w, float h) {
    float s = w / h;
    float r = s / DesignAspectRatio;
    if (DesignAspectRatio >= s) return {DesignResolution.x, DesignResolution.y / r};
    return {DesignResolution.x * r, DesignResolution.y};
}

void ScreenMonitor::Update() {
    if (s_measured && s_generation != Screen::generation()) Initialize();
}

void ScreenMonitor::EnsureMeasured() {
    if (!s_measured || s_generation != Screen::generation()) Initialize();
}

Vector2 ScreenMonitor::ScreenSize() {
    EnsureMeasured();
    return s_screenSize;
}
Rect ScreenMonitor::SafeArea() {
    EnsureMeasured();
    return s_safeArea;
}
Vector2 ScreenMonitor::VisibleSize() {
    EnsureMeasured();
    return s_visibleSize;
}
float ScreenMonitor::SafeAreaScreenScaleRatio() {
    EnsureMeasured();
    return s_safeAreaScreenScaleRatio;
}
float ScreenMonitor::ReferenceScreenScaleRatio() {
    EnsureMeasured();
    return s_referenceScreenScaleRatio;
}
bool ScreenMonitor::IsPortrait() { return Screen::width() < Screen::height(); }
bool ScreenMonitor::IsLandscape() { return Screen::height() < Screen::width(); }
