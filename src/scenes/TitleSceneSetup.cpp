#include "scenes/TitleSceneSetup.h"

#include "game/CubeAnimation.h"
#include "platform/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIBuilder.h"
#include "scenes/LogoSceneSetup.h"
#include "shell/AboutView.h"
#include "shell/OptionView.h"
#include "shell/RatePromptDialog.h"
#include "shell/TitleScene.h"
#include "shell/TitleView.h"

namespace {
struct CubeSpot {
    Vector3 position;
    float size;
    int pattern;
};
// World units at 100 design pixels each; kept to the sides so they frame the menu and never hide a label.
constexpr CubeSpot Cubes[] = {
    {{-2.85f, 4.75f, 0.0f}, 0.85f, 0}, {{2.95f, 5.15f, 0.0f}, 0.65f, 1}, {{-3.1f, 1.25f, 0.0f}, 0.75f, 2},
    {{3.1f, 0.45f, 0.0f}, 0.9f, 3},    {{-3.05f, -3.3f, 0.0f}, 0.7f, 4}, {{3.0f, -4.1f, 0.0f}, 0.95f, 5},
};
}  // namespace

void TitleSceneSetup::Setup(Scene&) {
    LogoSceneSetup::CreateBackdrop();
    for (const CubeSpot& s : Cubes) {
        GameObject* cube = GameObject::Create("CubeAnimation");
        cube->transform()->SetLocalPosition(s.position);
        cube->transform()->SetLocalScale({s.size, s.size, s.size});
        cube->AddComponent<MeshRenderer>();
        cube->AddComponent<CubeAnimation>()->_pattern = s.pattern;
    }

    Canvas* canvas = UIBuilder::CreateCanvas("TitleCanvas", 0);
    TitleView* titleView = TitleView::Create(canvas->transform());
    AboutView* aboutView = AboutView::Create(canvas->transform());
    OptionView* optionView = OptionView::Create(canvas->transform());
    RatePromptDialog::Create();

    GameObject::Create("TitleScene")->AddComponent<TitleScene>()->SetViews(titleView, aboutView, optionView);
}
