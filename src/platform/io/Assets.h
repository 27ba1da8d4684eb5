#pragma once
// Finds the game's asset files. LOOPBURST_ASSETS names a folder searched first. Then, found from where
// the program itself lies and never from a path built into it: in a build tree, the folders listed in
// "loopburst-assets.txt" beside the program (the generated assets, then the hand-made ones); in an
// installed copy, ../share/loopburst.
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
    // Files that arrive after the start (a page brings its music in once the title is up) bump this
    // count, so what lists a folder once can list it again.
    static void NoteArrivals() { ++s_arrivals; }
    static int arrivals() { return s_arrivals; }

private:
    static inline int s_arrivals = 0;
};
