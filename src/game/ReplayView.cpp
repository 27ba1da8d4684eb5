#include "game/ReplayView.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "services/TextTable.h"

void ReplayView::SetPlayback(bool paused, bool fast) {
    if (_parts.buttonPause)
        if (auto* label = _parts.buttonPause->gameObject()->transform()->Find("Label"))
            if (auto* t = label->gameObject()->GetComponent<Text>())
                t->SetText(TextTable::Get(paused ? TextId::ReplayResume : TextId::ReplayPause));
    if (_parts.buttonFast)
        if (auto* face = _parts.buttonFast->gameObject()->GetComponent<Image>())
            face->color = fast ? UIStyle::Primary : UIStyle::Secondary;
    if (_parts.textCaption)
        _parts.textCaption->SetText(std::string(TextTable::Get(TextId::ReplayCaption)) +
                                    (fast ? "  x2" : ""));
}
