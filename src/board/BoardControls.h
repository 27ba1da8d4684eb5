#pragma once
// The command layer between the devices and the board. Every source of play is a feeder: the pointer is
// always one, and the program adds more (the bot; keys and gamepads are one feeder each). The board asks
// once in every frame in which it reads input. A drag belongs to the feeder whose grab started it until
// its release; between drags the first feeder that grabs wins.
#include "board/BoardCommand.h"

class Puzzle;

class BoardControls {
public:
    class IFeeder {
    public:
        virtual ~IFeeder() = default;
        // This frame's command for `board`; None when the feeder has nothing to say.
        virtual BoardCommand Command(const Puzzle& board) = 0;
    };

    // Added feeders are asked after the pointer, in the order added; a feeder added twice counts once.
    static void Add(IFeeder* feeder);
    static void Remove(IFeeder* feeder);

    // This frame's command. With a drag in progress (`owner` set) only its owner is asked; a removed
    // owner leaves the drag waiting. Otherwise every feeder is asked: the first grab wins and becomes the
    // owner, else the first word of any kind is returned (the pointer's latest point), else None.
    static BoardCommand Next(const Puzzle& board, IFeeder*& owner);
};
