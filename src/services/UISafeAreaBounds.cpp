#include "services/UISafeAreaBounds.h"

#include "platform/app/Screen.h"
#include "platform/objects/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "services/ScreenMonitor.h"

void UISafeAreaBounds::Awake() {
    _rectTransform = GetComponent<RectTransform>();
    if (RectTransform* rt = _rectTransform) {
        _anchorMin = rt->anchorMin;
        _anchorMax = rt->anchorMax;
        _offsetMin = rt->offsetMin();
        _offsetMax = rt->offsetMax();
    }
    Fit();
}

void UISafeAreaBounds::Refresh() {
    ScreenMonitor::Update();
    if (Screen::generation() == _screenGeneration || !_rectTransform) return;
    RectTransform* rt = _rectTransform;
    rt->SetAnchors(_anchorMin, _anchorMax);
    rt->SetOffsetMin(_offsetMin);
    rt->SetOffsetMax(_offsetMax);
    Fit();
}

void UISafeAreaBounds::Fit() {
    _screenGeneration = Screen::generation();
    RectTransform* rt = _rectTransform;
    if (!rt) return;
    Vector2 ss = ScreenMonitor::ScreenSize();
    float sw = ss.x, sh = ss.y;
    Rect S = ScreenMonitor::SafeArea();
    float k = ScreenMonitor::SafeAreaScreenScaleRatio();
    float o = ScreenMonitor::ReferenceScreenScaleRatio();

    bool stretched = rt->anchorMin == Vector2{0.0f, 0.0f} && rt->anchorMax == Vector2{1.0f, 1.0f};
    if (k != 1.0f && stretched) {
        float v = (1.0f - k) * sw * 0.5f;
        float u = (1.0f - k) * sh * 0.5f;
        float L = S.x - v;
        float R = sw - (S.x + S.width) - v;
        float Bt = S.y - u;
        float Tt = sh - (S.y + S.height) - u;
        float C, D, B, T;
        if (Screen::height() < Screen::width()) {
            float a = o * (sw - S.width / k);
            C = L + R != 0.0f ? L * a / (L + R) : 0.0f;
            D = L + R != 0.0f ? R * a / (L + R) : 0.0f;
            B = o * Bt;
            T = o * Tt;
        } else {
            C = o * L;
            D = o * R;
            B = 0.0f;
            T = 0.0f;
        }
        transform()->SetLocalScale({k, k, k});
        rt->SetOffsetMin(rt->offsetMin() + Vector2{C, B});
        rt->SetOffsetMax(rt->offsetMax() + Vector2{-D, -T});
        return;
    }
    transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    float x0 = S.x / W, x1 = (S.x + S.width) / W;
    float y0 = S.y / H, y1 = (S.y + S.height) / H;
    Vector2 amin = rt->anchorMin, amax = rt->anchorMax;
    amin = {Mathf::Clamp(amin.x, x0, x1), Mathf::Clamp(amin.y, y0, y1)};
    amax = {Mathf::Clamp(amax.x, x0, x1), Mathf::Clamp(amax.y, y0, y1)};
    rt->SetAnchors(amin, amax);
}
