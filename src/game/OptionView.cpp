/*
 * Links the volume sliders to the sound manager and the symbols switch to the player's options.
 * OnShow notes the current volumes and sets the controls to match, slider moves then act on the
 * live volume, and OnHide compares it with the noted values to decide whether to save.
 */
#include "game/OptionView.h"

#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "services/PlayerOptions.h"
#include "services/SaveData.h"
#include "services/SimpleSoundManager.h"

namespace {
SimpleSoundVolume* Volume() {
    SimpleSoundManager* sound = SimpleSoundManager::Instance();
    // Null when there is no sound manager. It is looked up on each use, and callers must check the
    // result.
    return sound ? &sound->Volume() : nullptr;
}
}  // namespace

void OptionView::Awake() {
    ButtonView::Awake();
    if (_parts.sliderVolumeBgm)
        _parts.sliderVolumeBgm->AddOnValueChanged(
            [this](float v) { OnSliderValueChanged(Tag::SliderVolumeBgm, v); });
    if (_parts.sliderVolumeSe)
        _parts.sliderVolumeSe->AddOnValueChanged(
            [this](float v) { OnSliderValueChanged(Tag::SliderVolumeSe, v); });
    if (_parts.toggleSymbols)
        _parts.toggleSymbols->AddOnValueChanged(
            [](bool on) { PlayerOptions::Instance().SetColorSymbols(on); });
}

void OptionView::OnShow() {
    ButtonView::OnShow();
    SimpleSoundVolume* volume = Volume();
    _defaultBgmVolume = volume ? volume->BgmVolume() : 1.0f;
    if (_parts.sliderVolumeBgm) _parts.sliderVolumeBgm->SetValue(_defaultBgmVolume);
    _defaultSeVolume = volume ? volume->SeVolume() : 1.0f;
    if (_parts.sliderVolumeSe) _parts.sliderVolumeSe->SetValue(_defaultSeVolume);
    // Set without notifying, so opening the view does not run the callback that stores the option.
    if (_parts.toggleSymbols)
        _parts.toggleSymbols->SetIsOnWithoutNotify(PlayerOptions::Instance().ColorSymbols());
}

void OptionView::OnHide() {
    ButtonView::OnHide();
    SimpleSoundVolume* volume = Volume();
    if (!volume) return;
    const float bgm = volume->BgmVolume();
    const float se = volume->SeVolume();
    // An exact comparison is enough, since untouched volumes read back as the same floats.
    if (bgm == _defaultBgmVolume && se == _defaultSeVolume) return;
    SaveData& save = SaveData::Instance();
    // The save holds whole percentages and the cast drops the fraction: 0.756 is stored as 75.
    save.SetBgmVolume(static_cast<int>(bgm * 100.0f));
    save.SetSeVolume(static_cast<int>(se * 100.0f));
    save.Save();
}

void OptionView::OnSliderValueChanged(Tag tag, float value) {
    SimpleSoundVolume* volume = Volume();
    if (!volume) return;
    switch (tag) {
        case Tag::SliderVolumeSe:
            volume->SetSeVolume(value);
            break;
        case Tag::SliderVolumeBgm:
            volume->SetBgmVolume(value);
            break;
        default:
            break;
    }
}
