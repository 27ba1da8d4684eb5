// Every caption, heading and label of the title and game scenes, in English and in Japanese, at the three
// phone shapes: the drawn words stay inside their own box, inside the card or button they sit on with a
// margin, and on the screen; no text is shrunk to fit so far that it stops reading at its size. The
// texts that are filled in while playing carry the widest values they can show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FlowLayout.h"
#include "game/RecordBook.h"
#include "platform/app/Application.h"
#include "platform/app/Screen.h"
#include "platform/objects/FindObject.h"
#include "platform/services/QuitDialog.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/QuitDialogSetup.h"
#include "services/TextTable.h"
#include "shell/AndroidEscape.h"
#include "shell/RatePromptDialog.h"
#include "shell/RecordsView.h"

namespace {

struct Shape {
    int w, h;
    Rect safe;
};
constexpr Shape Shapes[] = {{450, 800, {}}, {750, 1334, {}}, {1125, 2436, {0, 102, 1125, 2202}}};

// Words keep this many design pixels from the edges of the face they sit on and of the screen.
constexpr float Margin = 8.0f;
// A text that had to be drawn below this share of its size has a box too small for its words.
constexpr float LeastFit = 0.5f;

std::string Describe(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f x %.1f)", static_cast<double>(r.x),
                  static_cast<double>(r.y), static_cast<double>(r.width), static_cast<double>(r.height));
    return buf;
}

bool Inside(const Rect& inner, const Rect& outer, float margin) {
    return inner.x >= outer.x + margin - 0.5f && inner.xMax() <= outer.xMax() - margin + 0.5f &&
           inner.y >= outer.y + margin - 0.5f && inner.yMax() <= outer.yMax() - margin + 0.5f;
}

// The nearest object above `t` that shows a face (a card, a button, a pill): the words must stay on it.
const Image* FaceOf(const Transform* t) {
    for (const Transform* p = t->parent(); p; p = p->parent())
        if (const auto* image = p->gameObject()->GetComponent<Image>(); image && image->color.a > 0.0f)
            return image;
    return nullptr;
}

void SetText(const char* name, const std::string& text) {
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s)))
            if (o && o->name() == name)
                if (auto* t = o->GetComponent<Text>()) t->SetText(text);
}

// Switches an object on at its resting pose (captions and the record mark grow in from another scale).
void Activate(const char* name) {
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s)))
            if (o && o->name() == name) {
                o->SetActive(true);
                o->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
            }
}

// Every drawn text of the loaded scenes against its box, its face and the screen.
void CheckEveryText(const std::string& where) {
    const float scale = std::min(static_cast<float>(Screen::width()) / 750.0f,
                                 static_cast<float>(Screen::height()) / 1334.0f);
    const Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    int checked = 0;
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            auto* text = o->GetComponent<Text>();
            const auto* rt = o->GetComponent<RectTransform>();
            if (!text || !rt || text->text.empty()) continue;
            const Rect box = rt->GetScreenRect();
            const UIMapping map = rt->GetScreenMapping();
            const float wanted = text->fontSize * std::fabs(map.sy);
            const Rect ink = text->DrawnRect(), glyphs = text->DrawnRect(false);
            SCOPED_TRACE(where + ": " + o->name() + " \"" + text->text + "\" ink " + Describe(ink) + " box " +
                         Describe(box));
            ASSERT_GT(ink.width, 0.0f) << "no glyphs measured";
            ++checked;
            EXPECT_TRUE(Inside(glyphs, box, -1.0f)) << "the words leave their box";
            EXPECT_GE(text->FitPixels(box, map, wanted), wanted * LeastFit)
                << "shrunk to fit far below its size: the box is too small for the words";
            if (const Image* face = FaceOf(o->transform())) {
                const Rect f = face->GetComponent<RectTransform>()->GetScreenRect();
                EXPECT_TRUE(Inside(ink, f, Margin * scale))
                    << "too close to the edge of " << face->gameObject()->name() << " " << Describe(f);
            }
            EXPECT_TRUE(Inside(ink, screen, Margin * scale)) << "too close to the screen's edge";
        }
    EXPECT_GT(checked, 10) << where;
}

class TextFit : public ::testing::TestWithParam<SystemLanguage> {
protected:
    void SetUp() override { Application::SetSystemLanguage(GetParam()); }
    void TearDown() override {
        Application::SetSystemLanguage(SystemLanguage::English);
        RecordBook::Instance().Reset();
    }
    static std::string Where(const char* scene, const Shape& s) {
        return std::string(scene) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
               (GetParam() == SystemLanguage::Japanese ? " ja" : " en");
    }
};

constexpr const char* Wide = "9999999";

TEST_P(TextFit, TitleSceneWithFullRecordsAndItsDialogs) {
    for (const Shape& s : Shapes) {
        // Ten rounds with the widest numbers, so the records view fills every row.
        RecordBook::Instance().Reset();
        for (int i = 0; i < RecordBook::MaxBest; ++i)
            RecordBook::Instance().Record({9999999 - i, 253402214400, 99, 99});
        flows::Layout::Inspect("Title", s.w, s.h, s.safe, [&] {
            if (auto* records = FindFirstActive<RecordsView>()) records->Refresh();
            SetText("BestScore", TextTable::Format(TextId::TitleBest, Wide));
            SetText("Played", TextTable::Format(TextId::RecordsPlayed, "99999"));
            SetText("Total", TextTable::Format(TextId::RecordsTotal, "999999999"));
            if (auto* rate = FindFirstActive<RatePromptDialog>())
                rate->Open({TextTable::Get(TextId::RateTitle), TextTable::Get(TextId::RateMessage),
                            TextTable::Get(TextId::RateNow), TextTable::Get(TextId::RateLater),
                            TextTable::Get(TextId::RateRefuse)});
            QuitDialog::SetLayout(&QuitDialogSetup::Create);
            QuitDialog::Show(
                {AndroidEscape::TitleText(), AndroidEscape::MessageText(), AndroidEscape::PositiveText(),
                 AndroidEscape::NegativeText()},
                [] {}, [] {});
            for (int i = 0; i < 30; ++i) Engine::Frame(1.0f / 60.0f);
            CheckEveryText(Where("Title", s));
        });
    }
}

TEST_P(TextFit, GameSceneWithEveryReadOutAndCaption) {
    for (const Shape& s : Shapes) {
        flows::Layout::Inspect("Game", s.w, s.h, s.safe, [&] {
            for (const char* telop : {"TelopReady", "TelopGo", "TelopFinish", "NewRecord"}) Activate(telop);
            for (const char* readOut : {"ComboValue", "ComboUnits", "BonusImage", "BonusTime", "BurstCount",
                                        "TimeLeft", "TimeScale"})
                Activate(readOut);
            SetText("ScoreValue", Wide);
            SetText("TimeLeft", "10.000");
            SetText("TimeScale", "x 9.99");
            SetText("ComboValue", "99");
            SetText("BonusTime", "+99.9");
            SetText("BurstCount", TextTable::Format(TextId::HudBombs, "99"));
            SetText("Score", Wide);
            SetText("HighScore", TextTable::Format(TextId::ResultHighScore, Wide));
            CheckEveryText(Where("Game", s));
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         ::testing::Values(SystemLanguage::English, SystemLanguage::Japanese),
                         [](const auto& info) {
                             return info.param == SystemLanguage::Japanese ? std::string("Japanese")
                                                                           : std::string("English");
                         });

}  // namespace
