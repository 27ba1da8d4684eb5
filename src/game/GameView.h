#pragma once
// The heads-up display of a round: score, time gauge with the seconds left in the last ten seconds, speed
// factor, combo count, bonus time and bomb count of a chain, score pop-ups and the pause button. It
// decides nothing: the scene controller calls its display operations as the board reports, and the pause
// button goes back through the listener.
#include <array>
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/objects/Prefab.h"
#include "rules/PuzzleConst.h"
#include "services/ButtonView.h"

class Button;
class Camera;
class GameObject;
class Image;
class ObjectPool;
class RectTransform;
class Text;

struct GameViewTypes {
    enum class Tag : int32_t { ButtonPause = 0 };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickPause() = 0;
    };
    // What the scene set-up wires in, before the view wakes.
    struct Parts {
        Button* buttonPause = nullptr;
        Text* textScoreValue = nullptr;
        Text* textComboValue = nullptr;
        Text* textComboUnits = nullptr;
        Text* textBonusTime = nullptr;
        Text* textBurstCount = nullptr;
        Text* textTimeLeft = nullptr;
        Text* textTimeScale = nullptr;
        Image* imageBonusTime = nullptr;
        Image* imageTimeGage = nullptr;
        Camera* camera = nullptr;
        GameObject* popupRootObject = nullptr;
        Prefab popupScorePrefab;
        // The time bar's colour in the last ten seconds, with the background's warning pulse.
        Color timeGageWarningColor{1.0f, 0.0f, 0.0f, 1.0f};
    };
};

class GameView : public ButtonView<GameView, GameViewTypes> {
public:
    static constexpr const char* ElementName = "Game";
    static constexpr const char* ElementCategory = "Scene-Game";
    static constexpr int PopupPoolCount = 42;
    static constexpr float CountUpDuration = 0.25f;
    static constexpr float PopDuration = 0.25f;
    static constexpr float SlideDistance = 50.0f;
    static constexpr float TimeLeftShownBelow = PuzzleConst::WarningTime;

    void SetScore(int32_t score);
    void SetComboEnable(bool enable);
    void SetComboCount(int32_t count);
    void SetBonusEnable(bool enable);
    void SetBonusTime(float time);
    void SetBurstEnable(bool enable);
    void SetBurstCount(int32_t count);
    void SetTimeGage(float time, float timeMax);
    void SetTimeScale(float timeScale);
    void PopupScore(int32_t point, Vector3 worldPos);

    // The back key acts as the pause button.
    static constexpr Tag BackTag = Tag::ButtonPause;

    int32_t GetDisplayedScore() const { return _score; }
    ObjectPool* GetPopupPool() const { return _poolPopup; }
    // The rest size of the gauge bar (full width, height).
    Vector2 GetTimeGageSize() const { return _timeGageSizeDelta; }

protected:
    void Awake() override;
    void Start() override;

private:
    friend ButtonView;
    auto Controls() const { return std::array{Control{_parts.buttonPause, Tag::ButtonPause}}; }
    static constexpr std::array Actions{&IListener::OnButtonClickPause};
    // One action for every button tag, in tag order: a missed one would leave a button doing nothing.
    static_assert(Actions.size() == static_cast<size_t>(Tag::ButtonPause) + 1);
    void UpdateScore(int32_t num);
    void UpdateCombo(float scale);
    void UpdateBonusTime(float time);
    void UpdateBurstCount(float time);

    int32_t _score = 0;
    ObjectPool* _poolPopup = nullptr;
    Vector3 _comboValueLocalScale{1.0f, 1.0f, 1.0f};
    Vector3 _comboUnitsLocalScale{1.0f, 1.0f, 1.0f};
    Vector3 _bonusImageLocalPosition{};
    Vector3 _bonusTextLocalPosition{};
    Vector3 _burstTextLocalPosition{};
    Vector2 _timeGageSizeDelta{};
    Color _timeGageColor{};  // the bar's colour at creation
    RectTransform* _comboValueTransform = nullptr;
    RectTransform* _comboUnitsTransform = nullptr;
    RectTransform* _bonusImageTransform = nullptr;
    RectTransform* _bonusTextTransform = nullptr;
    RectTransform* _burstTextTransform = nullptr;
    RectTransform* _timeGageTransform = nullptr;
};
