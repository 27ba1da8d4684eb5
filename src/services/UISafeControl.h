#pragma once
// Helpers that views use to switch their buttons on and off.
class Button;

class UISafeControl {
public:
    // The button component's enabled flag (a disabled button ignores clicks), and its press effect's.
    static void SetButtonEnable(Button* button, bool enable);
    // Interactable flag, the image on the button's object, and every direct child's active flag.
    static void SetButtonVisible(Button* button, bool enable);
};
