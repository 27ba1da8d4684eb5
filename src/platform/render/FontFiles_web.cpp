#include "platform/io/Assets.h"
#include "platform/render/FontFiles.h"

// The page ships the faces in its asset package; the Japanese one is cut down to the characters the
// game writes, so it stays small enough for a phone's first visit.
std::string FontFiles::Find(std::string& regular, std::string& bold, std::string& japanese) {
    regular = Assets::Find("Fonts/DejaVuSans.ttf");
    bold = Assets::Find("Fonts/DejaVuSans-Bold.ttf");
    japanese = Assets::Find("Fonts/VL-Gothic-Regular.ttf");
    return std::string();
}
