#pragma once
// On a UI object: what it and its children draw may be kept by the renderer as one picture, copied in the
// frames where that drawing and what lies below it have not changed (a score card between two scores),
// and drawn anew in the others. Marked `live`, on an object inside such a picture: drawn over the picture
// every frame instead (a gauge, a running clock), which spares the picture from being drawn anew each
// time that part changes. The same pixels as without it.
#include "platform/objects/Component.h"

class UIPicture : public Component {
public:
    bool live = false;
};
