#include "game/BoardFrame.h"

#include <algorithm>

#include "platform/app/Screen.h"
#include "platform/render/Draw2D.h"

void BoardFrame::DrawScreen() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float edge = std::max(1.0f, h / 800.0f * 2.0f);
    if (_top < h) {
        Draw2D::FillRect(Rect{0.0f, _top, w, h - _top}, Fill);
        Draw2D::FillRect(Rect{0.0f, _top, w, edge}, Edge);
    }
    if (_bottom > 0.0f) {
        Draw2D::FillRect(Rect{0.0f, 0.0f, w, _bottom}, Fill);
        Draw2D::FillRect(Rect{0.0f, _bottom - edge, w, edge}, Edge);
    }
}
