/*
 * Fills in the version line at creation and passes each button click on to the listener.
 */
#include "shell/AboutView.h"

#include "platform/app/Application.h"
#include "platform/ui/Text.h"
#include "services/TextTable.h"

std::string AboutView::VersionText() {
    return TextTable::Format(TextId::AboutVersion, Application::version());
}

void AboutView::Awake() {
    ButtonView::Awake();
    // Written once; showing the view again does not refresh it.
    if (_parts.textVersion) _parts.textVersion->SetText(VersionText());
}

void AboutView::OnButtonClick(Tag tag) {
    // Without a listener a click does nothing, not even play the sound.
    if (!_listener) return;
    switch (tag) {
        case Tag::ButtonBack:
            _listener->OnButtonClickBack();
            PlayDecide();
            break;
        // The browser opens over the game: no click sound for the links.
        case Tag::ButtonLink:
            _listener->OnButtonClickLink();
            break;
        case Tag::ButtonPolicy:
            _listener->OnButtonClickPolicy();
            break;
    }
}
