/*
 * Keeps one program-wide list of feeders and picks each frame's command from it; a grab sets the
 * caller's owner here, and the board clears it again.
 */
#include "board/BoardControls.h"

#include <algorithm>
#include <vector>

#include "board/PointerFeeder.h"

namespace {
std::vector<BoardControls::IFeeder*>& Feeders() {
    static PointerFeeder pointer;
    // The pointers are not owned, and Remove knows the pointer feeder by its place at the front.
    static std::vector<BoardControls::IFeeder*> feeders{&pointer};
    return feeders;
}
}  // namespace

void BoardControls::Add(IFeeder* feeder) {
    if (feeder && std::find(Feeders().begin(), Feeders().end(), feeder) == Feeders().end())
        Feeders().push_back(feeder);
}

void BoardControls::Remove(IFeeder* feeder) {
    // The pointer stays: it is the board's own device.
    if (feeder != Feeders().front()) std::erase(Feeders(), feeder);
}

BoardCommand BoardControls::Next(const Puzzle& board, IFeeder*& owner) {
    if (owner) {
        // Looked up by address before the call, since a removed owner may already be destroyed.
        if (std::find(Feeders().begin(), Feeders().end(), owner) == Feeders().end()) return {};
        return owner->Command(board);
    }
    BoardCommand first;
    for (IFeeder* feeder : Feeders()) {
        const BoardCommand command = feeder->Command(board);
        if (command.kind == BoardCommand::Kind::Grab) {
            owner = feeder;
            return command;
        }
        // The loop goes on because a later feeder's grab beats an earlier slide.
        if (first.kind == BoardCommand::Kind::None) first = command;
    }
    return first;
}
