#pragma once
// The names of the program's scenes, written once: the set-ups register under them, the controllers
// jump to them and the command line's --scene names them.
class SceneNames {
public:
    SceneNames() = delete;

    static constexpr const char* Initialize = "Initialize";
    static constexpr const char* Logo = "Logo";
    static constexpr const char* Title = "Title";
    static constexpr const char* Game = "Game";
    static constexpr const char* Board = "Board";
};
