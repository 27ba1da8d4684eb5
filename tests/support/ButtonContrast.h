#pragma once
// Every button of the loaded scenes, hidden panels included, with the contrast of its label against its
// face: the check that every label reads (4.5 : 1 or more).
#include <string>
#include <vector>

#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"

struct ButtonContrast {
    std::string name, label;
    float ratio;
};

inline std::vector<ButtonContrast> ButtonContrasts() {
    std::vector<ButtonContrast> out;
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (const auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
            if (!o || o->IsDestroyed() || !o->GetComponent<Button>()) continue;
            const Image* face = o->GetComponent<Image>();
            const Text* label = nullptr;
            for (Transform* t : o->transform()->children())
                if (t->gameObject()->name() == "Label") label = t->gameObject()->GetComponent<Text>();
            if (!face || !label) continue;
            out.push_back({o->name(), label->text, UIStyle::ContrastRatio(label->color, face->color)});
        }
    return out;
}
