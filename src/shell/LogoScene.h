#pragma once
// The first screen: the logo, revealed by the fade. It leaves for "Title" by itself after JumpAutoTime
// seconds, or earlier on a press that begins once SkipAcceptTime seconds have passed. Its clock and the
// press are ignored while a fade-out holds the operation lock, so the scene change happens once.
#include "platform/objects/Component.h"
#include "platform/time/Task.h"
#include "services/SceneNames.h"

class LogoScene final : public Component {
public:
    static constexpr float JumpAutoTime = 3.0f;
    static constexpr float SkipAcceptTime = 1.0f;
    static constexpr const char* NextSceneName = SceneNames::Title;

    // Seconds the logo has been shown without a fade lock (tests, trace).
    float GetShownTime() const { return _time; }

protected:
    void Start() override;
    void Update() override;

private:
    void JumpScene();

    float _time = 0.0f;
};
