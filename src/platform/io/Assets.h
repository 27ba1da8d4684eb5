#pragma once
// Finds the game's asset files. LOOPBURST_ASSETS names a folder searched first. Then, found from where
// the program itself lies and never from a path built into it: in a build tree, the folders listed in
// "loopburst-assets.txt" beside the program (the generated assets, then the hand-made ones); in an
// installed copy (PREFIX/games/loopburst), ../share/games/loopburst.
#include <string>
#include <vector>

class Assets {
public:
    static constexpr const char* kBuildTreeList = "loopburst-assets.txt";

    // Full path of an existing file or folder under one of the asset roots, or "" when there is none.
    static std::string Find(const std::string& relative);
    static std::vector<std::string> Roots();
    // Where the roots are looked for, for the message when nothing is found.
    static std::string Explain();
    static void SetExecutablePath(const std::string& argv0);
    // `path` relative to the program's own folder ("../share/games/loopburst" for an installed copy), so
    // that two copies laid out alike name their files alike; `path` itself when that cannot be said.
    static std::string FromProgram(const std::string& path);
    // Files that arrive after the start (a page brings its music in once the title is up) bump this
    // count, so what lists a folder once can list it again.
    static void NoteArrivals() { ++s_arrivals; }
    static int arrivals() { return s_arrivals; }

private:
    static inline int s_arrivals = 0;
};
