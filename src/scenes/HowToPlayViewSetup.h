#pragma once
// How to play's layout: a view object "HowToPlayView" (kept outside the panel) and the panel of element
// "HowToPlay" with its title, six pictures with a line each and the one button.
class HowToPlayView;
class Transform;

class HowToPlayViewSetup {
public:
    static HowToPlayView* Create(Transform* canvas);
};
