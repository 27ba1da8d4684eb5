#pragma once
// One move of the board as a value: line `line` (a row for X, a column for Y) rotated by `places`,
// positive towards higher grid coordinates (right for X, down for Y), wrapping round at the edges.
// Whatever plays the board (pointer, keys, the bot) ends a drag as one of these; applying it is pure.
#include <cstdint>
#include <string>

struct Slide {
    enum class Axis : int32_t { None = 0, X = 1, Y = 2 };

    Axis axis = Axis::None;
    int32_t line = 0;
    int32_t places = 0;

    // A drag of (dx, dy) board units along `axis` in hundredths of a unit, truncated, counted towards
    // higher grid coordinates (board y points up while rows count down). This is the one place where a
    // pointer's drag becomes a number; the round and its log only ever see the hundredths.
    static int32_t DragHundredths(Axis axis, float dx, float dy);
    // The slide that a drag of `hundredths` along `axis` stands for, from the cell (originX, originY):
    // whole pitches of 1.04 and one place more for a remainder of 53 or more; shorter than a pitch, one
    // place from 21 hundredths on.
    static Slide FromHundredths(Axis axis, int32_t originX, int32_t originY, int32_t hundredths);
    static Slide FromDrag(Axis axis, int32_t originX, int32_t originY, float dx, float dy) {
        return FromHundredths(axis, originX, originY, DragHundredths(axis, dx, dy));
    }

    // The cells of the line: 6 for a row, 7 for a column; 0 without an axis.
    int32_t Length() const;
    // The index of the cell whose content lands on `index` when this slide is applied.
    int32_t Source(int32_t index) const;
    // The same line rotated back by the same places.
    Slide Reversed() const { return Slide{axis, line, -places}; }

    // "X3+1" (row 3 one place right), "Y0-2" (column 0 two places up), "-" without an axis.
    std::string ToText() const;

    bool operator==(const Slide&) const = default;
};
