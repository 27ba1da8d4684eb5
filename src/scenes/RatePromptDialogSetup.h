#pragma once
// The rate prompt's layout: a dialog object "RatePromptDialog" and, beside it, the panel of element
// "RatePrompt" (a dimmed screen, a card with an accent bar, the title, the message and the three buttons),
// hidden, on a canvas of its own drawn above the scene's interface.
class RatePromptDialog;

class RatePromptDialogSetup {
public:
    static RatePromptDialog* Create();
    static constexpr int CanvasDrawOrder = 29000;  // under the fade cover: a scene change covers it
};
