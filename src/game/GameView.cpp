/*
 * Turns the numbers handed to the round's display into texts, a bar length and short tweens. Awake
 * records the scales, positions, bar size and colour as laid out, and the pops and slides are
 * computed from these rest values, so repeated tweens cannot drift. Start then hides the transient
 * parts and builds the pop-up pool. The setters for score, combo, bonus and bombs start a tween
 * that feeds the matching Update method on its way. Texts, images and transforms that are null are
 * skipped.
 */
#include "game/GameView.h"

#include <string>

#include "effects/ObjectPool.h"
#include "game/NumberFormat.h"
#include "game/PopupScore.h"
#include "platform/app/Application.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/TextTable.h"

namespace {
RectTransform* RectOf(Component* c) { return c ? c->GetComponent<RectTransform>() : nullptr; }
// A missing transform yields the neutral scale of one here and the zero position below, so Awake
// can record rest values without checking each part.
Vector3 ScaleOf(RectTransform* r) { return r ? r->transform()->localScale() : Vector3::one(); }
Vector3 PositionOf(RectTransform* r) { return r ? r->transform()->localPosition() : Vector3{}; }
void SetShown(Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}
void SetAlpha(Graphic* g, float a) {
    if (g) g->color = Color{g->color.r, g->color.g, g->color.b, a};
}
}  // namespace

void GameView::Awake() {
    ButtonView::Awake();
    _comboValueTransform = RectOf(_parts.textComboValue);
    _comboValueLocalScale = ScaleOf(_comboValueTransform);
    _comboUnitsTransform = RectOf(_parts.textComboUnits);
    _comboUnitsLocalScale = ScaleOf(_comboUnitsTransform);
    _bonusImageTransform = RectOf(_parts.imageBonusTime);
    _bonusImageLocalPosition = PositionOf(_bonusImageTransform);
    _bonusTextTransform = RectOf(_parts.textBonusTime);
    _bonusTextLocalPosition = PositionOf(_bonusTextTransform);
    _burstTextTransform = RectOf(_parts.textBurstCount);
    _burstTextLocalPosition = PositionOf(_burstTextTransform);
    _timeGageTransform = RectOf(_parts.imageTimeGage);
    // The width laid out in the scene counts as the full bar. SetTimeGage scales from this copy,
    // not from the current width, which it overwrites itself.
    if (_timeGageTransform) _timeGageSizeDelta = _timeGageTransform->sizeDelta;
    if (_parts.imageTimeGage) _timeGageColor = _parts.imageTimeGage->color;
}

void GameView::Start() {
    SetComboEnable(false);
    SetBonusEnable(false);
    SetBurstEnable(false);
    if (_parts.textScoreValue) _parts.textScoreValue->SetText(std::to_string(_score));
    if (_parts.textComboValue) _parts.textComboValue->SetText("");
    if (_parts.textBonusTime) _parts.textBonusTime->SetText("");
    if (_parts.textBurstCount) _parts.textBurstCount->SetText("");
    SetShown(_parts.textTimeLeft, false);
    SetShown(_parts.textTimeScale, false);
    // Until the pool exists PopupScore returns at once, so points reported before Start show no
    // pop-up.
    _poolPopup = gameObject()->AddComponent<ObjectPool>();
    _poolPopup->CreatePool(_parts.popupScorePrefab,
                           _parts.popupRootObject ? _parts.popupRootObject->transform() : nullptr,
                           PopupPoolCount);
}

void GameView::SetScore(int32_t score) {
    // The getter gives the tween the number now on display, so the count runs on from there
    // instead of from zero. With 100 shown and a new score of 180, the linear ease shows about 140
    // after half of CountUpDuration.
    Tweens::To([this] { return _score; }, [this](int32_t v) { UpdateScore(v); }, score, CountUpDuration)
        ->SetEase(Ease::Linear)
        ->SetLink(this);
}

void GameView::UpdateScore(int32_t num) {
    _score = num;
    if (_parts.textScoreValue) _parts.textScoreValue->SetText(std::to_string(num));
}

void GameView::SetComboEnable(bool enable) {
    SetShown(_parts.textComboValue, enable);
    SetShown(_parts.textComboUnits, enable);
}

// Sets the text at once and lets only the scale animate. It does not make the labels visible;
// SetComboEnable does that.
void GameView::SetComboCount(int32_t count) {
    if (_parts.textComboValue) _parts.textComboValue->SetText(std::to_string(count));
    // The getter is a constant zero, so each new count pops up from nothing again, wherever an
    // earlier pop had got to.
    Tweens::To([] { return 0.0f; }, [this](float v) { UpdateCombo(v); }, 1.0f, PopDuration)
        ->SetEase(Ease::OutBounce)
        ->SetLink(this);
}

// The factor multiplies the rest scale in x and y and leaves z alone: a rest scale of 2 at factor
// 0.5 gives 1, and factor 1 restores the layout exactly.
void GameView::UpdateCombo(float scale) {
    if (_comboValueTransform)
        _comboValueTransform->transform()->SetLocalScale(
            {_comboValueLocalScale.x * scale, _comboValueLocalScale.y * scale, _comboValueLocalScale.z});
    if (_comboUnitsTransform)
        _comboUnitsTransform->transform()->SetLocalScale(
            {_comboUnitsLocalScale.x * scale, _comboUnitsLocalScale.y * scale, _comboUnitsLocalScale.z});
}

void GameView::SetBonusEnable(bool enable) {
    SetShown(_parts.imageBonusTime, enable);
    SetShown(_parts.textBonusTime, enable);
}

void GameView::SetBonusTime(float time) {
    if (_parts.textBonusTime)
        _parts.textBonusTime->SetText(TextTable::Format(TextId::HudBonusTime, NumberFormat::Fixed(time, 1)));
    // The tween runs over progress from 0 to 1, not over the seconds passed in, which only reach
    // the text.
    Tweens::To([] { return 0.0f; }, [this](float v) { UpdateBonusTime(v); }, 1.0f, PopDuration)
        ->SetEase(Ease::OutBounce)
        ->SetLink(this);
}

// Here time is the tween's progress. At 0 the image and text stand SlideDistance, 50 units, to the
// right and are transparent; at 0.5 they are 25 units off at half alpha; at 1 they rest in place,
// opaque.
void GameView::UpdateBonusTime(float time) {
    const float offset = (1.0f - time) * SlideDistance;
    if (_bonusImageTransform)
        _bonusImageTransform->transform()->SetLocalPosition(
            {_bonusImageLocalPosition.x + offset, _bonusImageLocalPosition.y, _bonusImageLocalPosition.z});
    SetAlpha(_parts.imageBonusTime, time);
    if (_bonusTextTransform)
        _bonusTextTransform->transform()->SetLocalPosition(
            {_bonusTextLocalPosition.x + offset, _bonusTextLocalPosition.y, _bonusTextLocalPosition.z});
    SetAlpha(_parts.textBonusTime, time);
}

void GameView::SetBurstEnable(bool enable) { SetShown(_parts.textBurstCount, enable); }

void GameView::SetBurstCount(int32_t count) {
    if (_parts.textBurstCount)
        _parts.textBurstCount->SetText(TextTable::Format(TextId::HudBombs, std::to_string(count)));
    Tweens::To([] { return 0.0f; }, [this](float v) { UpdateBurstCount(v); }, 1.0f, PopDuration)
        ->SetEase(Ease::OutBounce)
        ->SetLink(this);
}

// The same slide and fade as the bonus time, for a single text.
void GameView::UpdateBurstCount(float time) {
    const float offset = (1.0f - time) * SlideDistance;
    if (_burstTextTransform)
        _burstTextTransform->transform()->SetLocalPosition(
            {_burstTextLocalPosition.x + offset, _burstTextLocalPosition.y, _burstTextLocalPosition.z});
    SetAlpha(_parts.textBurstCount, time);
}

// Expects timeMax above zero, as it is the divisor. With 15 of 60 seconds left, a bar laid out 400
// wide becomes 100 wide; a time above timeMax is clamped to the full width.
void GameView::SetTimeGage(float time, float timeMax) {
    const float ratio = Mathf::Clamp01(time / timeMax);
    if (_timeGageTransform)
        _timeGageTransform->sizeDelta = Vector2{ratio * _timeGageSizeDelta.x, _timeGageSizeDelta.y};
    // Uses the same limit as the seconds text below, so colour and text switch together, and both
    // switch back if the time rises above the limit again.
    if (_parts.imageTimeGage)
        _parts.imageTimeGage->color =
            time <= TimeLeftShownBelow ? _parts.timeGageWarningColor : _timeGageColor;
    if (time <= TimeLeftShownBelow) {
        SetShown(_parts.textTimeLeft, true);
        // Read only off a picture, and formatted anew every frame: not in a run that draws nothing.
        if (_parts.textTimeLeft && Application::drawing())
            _parts.textTimeLeft->SetText(NumberFormat::Fixed(time, 3));
    } else {
        SetShown(_parts.textTimeLeft, false);
    }
}

void GameView::SetTimeScale(float timeScale) {
    // The factor is shown only while play runs faster than normal; exactly 1 hides it.
    if (timeScale > 1.0f) {
        SetShown(_parts.textTimeScale, true);
        if (_parts.textTimeScale)
            _parts.textTimeScale->SetText(
                TextTable::Format(TextId::HudTimeScale, NumberFormat::Fixed(timeScale, 2)));
    } else {
        SetShown(_parts.textTimeScale, false);
    }
}

void GameView::PopupScore(int32_t point, Vector3 worldPos) {
    if (!_poolPopup) return;
    GameObject* obj = _poolPopup->Rent();
    // With no object to rent, the pop-up is simply dropped; the score itself is shown separately.
    if (!obj) return;
    // The leading :: is needed because inside this class the plain name means the method. Setup
    // restarts the rented object's life, and the pop-up hands itself back to the pool when that
    // ends.
    if (auto* popup = obj->GetComponent<::PopupScore>()) popup->Setup(point, _parts.camera, worldPos);
}
