#pragma once
// The desktop's stand-in for the phone's native alert dialog: a modal in-game dialog with a title, a
// message and two buttons, drawn over the game on a dimmed screen. Like the native one it is not
// cancelable (the back key and presses beside the panel do nothing; the dim swallows the pointer) and
// the game keeps running under it. Pressing a button closes the dialog at once; its answer handler runs
// at the end of that frame, as a native listener would run between two frames, so the game sees the
// answer in its next frame.
//
// The dialog does not lay itself out: the game gives it a layout once (SetLayout), which builds the
// canvas, panel, texts and buttons under the dialog's object and hands them back as its Parts; the dialog
// animates them, wires the buttons and reports the answer. Without a layout no dialog opens.
//
// The dialog object survives scene loads, as a system dialog would. Torn down unanswered (the program
// shutting down, an engine reset) it calls the negative handler: nothing was confirmed, and whoever waits
// for the answer must not wait for ever.
#include <functional>
#include <string>

#include "platform/objects/Component.h"

class Button;
class CanvasGroup;
class RectTransform;
class Text;
class Transform;

class QuitDialog : public Component {
public:
    struct Texts {
        std::string title;
        std::string message;
        std::string positive;
        std::string negative;
    };
    enum class Answer { None, Positive, Negative };
    // What a layout builds: the canvas object (switched off with the answer), the group whose alpha fades
    // the dialog in, the panel that grows as it opens, and the texts and buttons.
    struct Parts {
        GameObject* canvas = nullptr;
        CanvasGroup* group = nullptr;
        RectTransform* panel = nullptr;
        Text* title = nullptr;
        Text* message = nullptr;
        Button* positive = nullptr;
        Button* negative = nullptr;
    };
    // Builds the dialog's objects under `root` with `texts`, hidden by nothing (the dialog fades them in).
    using Layout = Parts (*)(Transform* root, const Texts& texts);
    static void SetLayout(Layout layout);

    // Above everything the game draws, the fade cover and the ad stand-ins included, as a system dialog is.
    static constexpr int DrawOrder = 45000;
    static constexpr float ShowDuration = 0.15f;

    // Opens a dialog; the handler of the button pressed is called once, after the dialog closed. Null, with
    // a warning, while no layout is set.
    static QuitDialog* Show(const Texts& texts, std::function<void()> onPositive,
                            std::function<void()> onNegative);
    // The dialog last opened, while it is open; else null.
    static QuitDialog* Current();

    // Presses a button as the player would (tests, the bot). Ignored once an answer was given.
    void Press(Answer answer);
    Answer answer() const { return _answer; }
    const Texts& texts() const { return _texts; }
    Button* positiveButton() const { return _parts.positive; }
    Button* negativeButton() const { return _parts.negative; }
    Text* titleText() const { return _parts.title; }
    Text* messageText() const { return _parts.message; }

protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Build(Layout layout);

    Texts _texts;
    std::function<void()> _onPositive;
    std::function<void()> _onNegative;
    Answer _answer = Answer::None;
    float _shown = 0.0f;
    Parts _parts;
};
