#include "scenes/TitleSceneSetup.h"

#include "game/CubeAnimation.h"
#include "game/OptionView.h"
#include "platform/objects/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIBuilder.h"
#include "scenes/LogoSceneSetup.h"
#include "shell/AboutView.h"
#include "shell/HowToPlayView.h"
#include "shell/RatePromptDialog.h"
#include "shell/RecordsView.h"
#include "shell/TitleScene.h"
#include "shell/TitleView.h"

namespace {
struct CubeSpot {
    Vector3 position;
    float size;
    int pattern;
};
// World units at 100 design pixels each; kept to the sides so they frame the menu and never hide a label.
// A cube bobs 0.5 up and down and, turning, reaches out 0.87 of its size from its centre: those beside
// the buttons (480 wide) stay outside x = +-2.5, those beside the name keep below its bottom edge.
constexpr CubeSpot Cubes[] = {
    {{-2.75f, 4.8f, 0.0f}, 0.8f, 0}, {{2.8f, 5.2f, 0.0f}, 0.6f, 1},   {{-3.1f, 0.3f, 0.0f}, 0.6f, 2},
    {{3.1f, 0.55f, 0.0f}, 0.6f, 3},  {{-3.1f, -3.2f, 0.0f}, 0.6f, 4}, {{3.1f, -4.0f, 0.0f}, 0.65f, 5},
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
    RecordsView* recordsView = RecordsView::Create(canvas->transform());
    HowToPlayView* howToPlayView = HowToPlayView::Create(canvas->transform());
    RatePromptDialog::Create();

    auto* scene = GameObject::Create("TitleScene")->AddComponent<TitleScene>();
    scene->SetViews(titleView, aboutView, optionView, recordsView);
    scene->SetHowToPlayView(howToPlayView);
}
