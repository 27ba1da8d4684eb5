#pragma once
// Sound effect ids; each value is the clip's index in the "Audio/SE" listing.
#include <cstdint>

enum class SeId : int32_t {
    Decide = 0,       // a view's button is clicked
    PanelMatch = 1,   // a normal piece begins to break (pitch rises with the combo step)
    PanelBreak = 2,   // a piece bursts apart
    PanelSlide = 3,   // a piece starts its move action
    PanelImpact = 4,  // a bomb begins to break
    Finish = 5,       // time is up, the finish banner shows
};
