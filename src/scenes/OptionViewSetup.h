#pragma once
// The option view's layout, the same in every scene that shows it: a view object "OptionView" (kept
// outside the panel) and the panel of element "Option" with its title, two labelled sliders and the
// back button.
class OptionView;
class Transform;

class OptionViewSetup {
public:
    // `online`: with the card for the online boards (the title's view; the pause keeps to the sound).
    static OptionView* Create(Transform* canvas, bool online = false);
};
