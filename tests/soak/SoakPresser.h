#pragma once
// A restless player's finger for the soak: now and then it asks the bot to click one of the buttons on the
// screen (pause, resume, retry, options, title, about, ...), chosen at random from its own seeded stream,
// so the run wanders through every view and scene instead of only playing the board. While a round's clock
// runs it presses at most once per board, so rounds still get played to their end.
#include <cstdint>
#include <memory>

class AutoPlayer;

class SoakPresser {
public:
    SoakPresser(AutoPlayer* bot, uint32_t seed, float intervalSeconds)
        : _bot(bot), _rng(seed ? seed : 1u), _interval(intervalSeconds) {}
    // Once a frame (from the end-of-frame hook); clicks go through the bot's RequestClick.
    void Step();
    int clicks() const { return _clicks; }

private:
    uint32_t Next();

    AutoPlayer* _bot;
    uint32_t _rng;
    float _interval;
    float _next = 0.0f;
    int _clicks = 0;
    const void* _board = nullptr;
    std::weak_ptr<bool>
        _boardAlive;  // the board seen last frame, its clock then, and whether it was pressed on
    float _boardTime = 0.0f;
    bool _boardPressed = false;
    float _clockMoved = -1.0f;
};
