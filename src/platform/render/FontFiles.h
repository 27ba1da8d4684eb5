#pragma once
// Where the font files of the game's faces are: fontconfig's answer on a desktop (FontFiles.cpp), the
// files shipped with the page in a browser (FontFiles_web.cpp). "" for a face with no file.
#include <string>

class FontFiles {
public:
    // Returns "" when the search ran, else why it could not (every face is then "").
    static std::string Find(std::string& regular, std::string& bold, std::string& japanese);
};
