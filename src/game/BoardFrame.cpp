/*
 * Covers the screen above and below the board with opaque bands, worked out afresh from the screen
 * size and the edges last given to SetEdges.
 */
#include "game/BoardFrame.h"

#include <algorithm>

#include "platform/app/Screen.h"
#include "platform/render/Draw2D.h"

static_assert(BoardFrame::Fill.a >= 1.0f && BoardFrame::Edge.a >= 1.0f, "the bands hide what lies behind");

BoardFrame::Bands BoardFrame::GetBands() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return Bands{Rect{0.0f, _top, w, h - _top}, Rect{0.0f, 0.0f, w, _bottom}};
}

// Fills `rects` from the front and returns how many it wrote; the caller needs room for two.
int BoardFrame::OpaqueCover(Rect* rects) const {
    const Bands b = GetBands();
    int n = 0;
    if (Shown(b.above)) rects[n++] = b.above;
    if (Shown(b.below)) rects[n++] = b.below;
    return n;
}

void BoardFrame::DrawScreen() {
    // Scales with the height, never under 1 pixel: 1600 high gives 4.
    const float edge = std::max(1.0f, static_cast<float>(Screen::height()) / 800.0f * 2.0f);
    const Bands b = GetBands();
    if (Shown(b.above)) {
        Draw2D::FillRect(b.above, Fill);
        Draw2D::FillRect(Rect{0.0f, b.above.y, b.above.width, edge}, Edge);
    }
    if (Shown(b.below)) {
        Draw2D::FillRect(b.below, Fill);
        Draw2D::FillRect(Rect{0.0f, b.below.yMax() - edge, b.below.width, edge}, Edge);
    }
}
