#include "game/OptionView.h"

#include "online/OnlineService.h"
#include "platform/objects/GameObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/PlayerOptions.h"
#include "services/SaveData.h"
#include "services/SimpleSoundManager.h"
#include "services/TextTable.h"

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
    if (_parts.toggleOnline) _parts.toggleOnline->AddOnValueChanged([this](bool on) { OnOnlineToggled(on); });
}

void OptionView::OnButtonClick(Tag tag) {
    if (tag == Tag::ButtonBack) {
        if (!_listener) return;
        _listener->OnButtonClickBack();
        PlayDecide();
    } else if (tag == Tag::ButtonDeleteAccount) {
        DeleteAccount();
        PlayDecide();
    }
}

// Shown only while a score server is known: without one there is nothing online to turn off.
void OptionView::ShowOnline() {
    if (!_parts.onlineCard) return;
    OnlineService* online = OnlineService::Instance();
    const bool known = online && online->IsServerKnown();
    _parts.onlineCard->SetActive(known);
    _deleteAsked = false;
    if (!known) return;
    if (_parts.toggleOnline) _parts.toggleOnline->SetIsOnWithoutNotify(online->IsEnabled());
    if (_parts.textOnline) _parts.textOnline->SetText("");
    UISafeControl::SetButtonEnable(_parts.buttonDeleteAccount, online->HasAccount() && !_deleting);
}

void OptionView::OnOnlineToggled(bool on) {
    OnlineService* online = OnlineService::Instance();
    if (!online) return;
    if (on)
        online->AnswerConsent(true);
    else
        online->TurnOff();
}

// The first press asks, the second deletes: the account, its rounds and logs on the server, then the
// account, tickets and queued rounds here.
void OptionView::DeleteAccount() {
    OnlineService* online = OnlineService::Instance();
    if (!online || _deleting) return;
    if (!_deleteAsked) {
        _deleteAsked = true;
        if (_parts.textOnline) _parts.textOnline->SetText(TextTable::Get(TextId::OptionDeleteConfirm));
        return;
    }
    _deleting = true;
    UISafeControl::SetButtonEnable(_parts.buttonDeleteAccount, false);
    online->DeleteAccount([view = WeakRef<OptionView>(this)](bool deleted) {
        OptionView* self = view.Get();
        if (!self) return;
        self->_deleting = false;
        self->_deleteAsked = false;
        if (self->_parts.textOnline)
            self->_parts.textOnline->SetText(
                TextTable::Get(deleted ? TextId::OptionDeleted : TextId::RankingError));
        if (self->_parts.toggleOnline && deleted) self->_parts.toggleOnline->SetIsOnWithoutNotify(false);
        UISafeControl::SetButtonEnable(self->_parts.buttonDeleteAccount, !deleted && self->IsVisible());
    });
}

void OptionView::OnShow() {
    ButtonView::OnShow();
    SimpleSoundVolume* volume = Volume();
    _defaultBgmVolume = volume ? volume->BgmVolume() : 1.0f;
    if (_parts.sliderVolumeBgm) _parts.sliderVolumeBgm->SetValue(_defaultBgmVolume);
    _defaultSeVolume = volume ? volume->SeVolume() : 1.0f;
    if (_parts.sliderVolumeSe) _parts.sliderVolumeSe->SetValue(_defaultSeVolume);
    if (_parts.toggleSymbols)
        _parts.toggleSymbols->SetIsOnWithoutNotify(PlayerOptions::Instance().ColorSymbols());
    ShowOnline();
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
