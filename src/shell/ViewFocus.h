#pragma once
// Keyboard and game-controller play of the menus: the arrows or the D-pad move a visible focus among the
// buttons, sliders and switches that can be pressed now (those of the topmost canvas that has any, so a
// dialog keeps the focus to itself), starting from a screen's main action (Start on the title) or else the
// first in reading order; Return, Space or A presses the focused control, and left and right
// move a focused slider. The focus is drawn as a bright frame once a key has been used, and hidden again
// when the pointer is pressed. During a round's play the keys belong to the board, not to the menus.
#include <vector>

#include "platform/objects/Component.h"
#include "platform/render/ScreenDrawable.h"
#include "platform/ui/Selectable.h"

class ViewFocus : public ScreenDrawable {
public:
    static constexpr int DrawOrder = 46000;  // over every canvas and dialog
    static constexpr float SliderStep = 0.1f;

    // The control with the focus, or null.
    Selectable* GetFocused() const { return _focus.Get(); }
    bool IsShown() const { return _shown; }
    // The controls the keys can reach now, in reading order (top to bottom, then left to right).
    static std::vector<Selectable*> Reachable();

    void DrawScreen() override;

protected:
    void Awake() override { drawOrder = DrawOrder; }
    void Update() override;

private:
    WeakRef<Selectable> _focus;
    bool _shown = false;
};
