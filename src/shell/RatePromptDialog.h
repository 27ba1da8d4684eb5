#pragma once
// The rate-my-app prompt on the desktop: an in-game dialog in the style of the phone's system prompt,
// with a title, a message and three buttons (rate, later, refuse). Whether it may appear is the prompt
// service's own rule (RatePrompt); this dialog shows what the service allowed and reports the answer:
// rating opens the store page of the settings ("StoreUrl"). While it is open it takes every press, and
// the back key closes it as "later".
#include <string>

#include "game/RatePrompt.h"
#include "services/ViewBehaviour.h"

class Button;
class Text;

class RatePromptDialog final : public ViewBehaviour {
public:
    static constexpr const char* ElementName = "RatePrompt";
    static constexpr const char* ElementCategory = "Share";
    static constexpr float MessageWidth = 520.0f;  // design pixels
    static constexpr float MessageFontSize = 30.0f;

    // The show request of the rate-prompt service: asks the service's rule and, when it allows, opens the
    // dialog of the running scene. Returns whether the prompt is shown.
    static bool Request(const RatePrompt::Texts& texts);

    struct Parts {
        Text* title = nullptr;
        Text* message = nullptr;
        Button* rate = nullptr;
        Button* later = nullptr;
        Button* refuse = nullptr;
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    const Parts& GetParts() const { return _parts; }

    void Open(const RatePrompt::Texts& texts);
    bool OnBackButtonPressed() override;

    // Breaks `text` into lines of at most `width` at `fontSize` (design pixels): at spaces in Latin text,
    // between characters in Japanese, never before a closing mark such as "。" or "！".
    static std::string WrapText(const std::string& text, float width, float fontSize);

protected:
    void Awake() override;
    void OnShow() override;
    void OnHide() override;

private:
    void Answer(RatePrompt::Answer answer);

    Parts _parts;
};
