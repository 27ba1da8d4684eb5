#include "rules/Slide.h"

#include <cmath>
#include <cstdlib>

#include "rules/PuzzleConst.h"

namespace {
// The cell pitch in hundredths, truncated in single precision: 104.99999 becomes 104, not 105.
constexpr int32_t PlaceHundredths = static_cast<int32_t>(PuzzleConst::PiecePlaceSize * 100.0f);
static_assert(PlaceHundredths == 104);
constexpr int32_t ShortSlideThreshold = 21;
constexpr int32_t LongSlideThreshold = 53;

// Truncation towards zero that stays defined for any float (a hit point far off the board, or NaN).
int32_t TruncateToInt(float v) {
    if (!(std::fabs(v) < 2.0e9f)) return std::isnan(v) ? 0 : (v > 0.0f ? 2000000000 : -2000000000);
    return static_cast<int32_t>(v);
}

int32_t Wrap(int32_t v, int32_t length) {
    const int32_t r = v % length;
    return r < 0 ? r + length : r;
}
}  // namespace

int32_t Slide::DragHundredths(Axis axis, float dx, float dy) {
    switch (axis) {
        case Axis::X:
            return TruncateToInt(dx * 100.0f);
        case Axis::Y:
            // Grid rows count downwards while board y points up.
            return TruncateToInt(dy * -100.0f);
        default:
            return 0;
    }
}

Slide Slide::FromHundredths(Axis axis, int32_t originX, int32_t originY, int32_t hundredths) {
    if (axis != Axis::X && axis != Axis::Y) return Slide{};
    // Clamped as a drag is, so that no count from a log can overflow the arithmetic below.
    const int32_t n =
        hundredths < -2000000000 ? -2000000000 : (hundredths > 2000000000 ? 2000000000 : hundredths);
    int32_t steps = n / PlaceHundredths;
    const int32_t r = n - steps * PlaceHundredths;
    if (std::abs(n) < PlaceHundredths) {
        steps = r >= ShortSlideThreshold ? 1 : (r <= -ShortSlideThreshold ? -1 : 0);
    } else {
        if (r >= LongSlideThreshold)
            ++steps;
        else if (r <= -LongSlideThreshold)
            --steps;
    }
    return Slide{axis, axis == Axis::X ? originY : originX, steps};
}

int32_t Slide::Length() const {
    switch (axis) {
        case Axis::X:
            return PuzzleConst::CellX;
        case Axis::Y:
            return PuzzleConst::CellY;
        default:
            return 0;
    }
}

int32_t Slide::Source(int32_t index) const {
    const int32_t x = index % PuzzleConst::CellX, y = index / PuzzleConst::CellX;
    // Places are reduced first, so a drag of any length stays cheap and defined.
    const int32_t k = Length() > 0 ? Wrap(places, Length()) : 0;
    if (axis == Axis::X && y == line) return Wrap(x - k, PuzzleConst::CellX) + y * PuzzleConst::CellX;
    if (axis == Axis::Y && x == line) return x + Wrap(y - k, PuzzleConst::CellY) * PuzzleConst::CellX;
    return index;
}

std::string Slide::ToText() const {
    if (axis == Axis::None) return "-";
    std::string s = axis == Axis::X ? "X" : "Y";
    s += std::to_string(line);
    s += places < 0 ? "-" : "+";
    s += std::to_string(std::abs(places));
    return s;
}
