#pragma once
// Finds the game's asset files: generated ones in the build tree, hand-made ones in the source tree, or
// the installed copy. LOOPBURST_ASSETS names an extra folder searched first.
#include <string>
#include <vector>

class Assets {
public:
    // Full path of an existing file or folder under one of the asset roots, or "" when there is none.
    static std::string Find(const std::string& relative);
    static std::vector<std::string> Roots();
    static void SetExecutablePath(const std::string& argv0);
};
