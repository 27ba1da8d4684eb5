#pragma once
// How many fixed steps of 1/60 s a frame of real time holds: the frame loop adds up the real time that
// passes and runs the whole steps in it, so the game keeps its pace at any refresh rate (50, 60, 144 Hz)
// while every step is the same. After a stall at most a third of a second is made up. A frame a hair
// short of a step still runs one, so frames at 60 Hz with a little jitter never skip or double a step.
class StepClock {
public:
    static constexpr double Step = 1.0 / 60.0;

    // The steps to run for a frame that took `seconds`.
    int Advance(double seconds);

private:
    double _debt = 0.0;
};
