// The board as the game scene frames it, measured through the camera's projection at three phone shapes:
// seen straight on (every column as wide on screen, the board centred across), clear of the HUD and the
// banner, and the opaque bands over everything of the board's above its top edge and below its bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GameFixture.h"
#include "game/BoardFrame.h"
#include "game/BoardFraming.h"
#include "game/GameView.h"
#include "pieces/PieceLook.h"
#include "platform/math/Camera.h"
#include "platform/objects/FindObject.h"
#include "platform/services/DesktopAdsService.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "rules/PuzzleConst.h"
#include "services/ScreenMonitor.h"

namespace {

struct Shape {
    int w, h;
    Rect safeArea;  // width 0: the whole screen
};

class BoardFramingTest : public gametest::ServicesTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        const Shape& s = GetParam();
        Screen::SetSize(s.w, s.h);
        if (s.safeArea.width > 0.0f) Screen::SetSafeArea(s.safeArea);
        ScreenMonitor::Initialize();
        SceneManager::Register(GameSceneSetup::Name, GameSceneSetup::Setup);
        SceneManager::LoadScene(GameSceneSetup::Name);
        Step(2);
        camera = Camera::main();
        puzzle = FindFirstActive<Puzzle>();
        frame = FindFirstActive<BoardFrame>();
        ASSERT_TRUE(camera && puzzle && frame);
    }
    void TearDown() override {
        Screen::ClearSafeArea();
        Screen::SetSize(750, 1334);
        ScreenMonitor::Initialize();
        ServicesTest::TearDown();
    }
    // A point of the board's own space on screen.
    Vector3 OnScreen(float x, float y, float z = BoardFraming::FrontZ) const {
        return camera->WorldToScreenPoint(puzzle->transform()->TransformPoint({x, y, z}));
    }
    void CheckPlacement() const;
    static GameObject* FindObject(const char* name) {
        for (int i = 0; i < SceneManager::SceneCount(); ++i)
            for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(i)))
                if (o && o->name() == name) return o.get();
        return nullptr;
    }
    static float ColumnX(int c) {
        return PuzzleConst::OffsetX + PuzzleConst::PiecePlaceSize * static_cast<float>(c);
    }

    Camera* camera = nullptr;
    Puzzle* puzzle = nullptr;
    BoardFrame* frame = nullptr;
};

TEST_P(BoardFramingTest, ColumnsAreEquallyWideAndTheBoardIsCentred) {
    const float w = static_cast<float>(GetParam().w);
    // Every column's face, measured along its top, middle and bottom rows.
    for (float y : {0.0f, 3.15f, 6.3f}) {
        std::vector<float> widths;
        for (int c = 0; c < PuzzleConst::CellX; ++c)
            widths.push_back(OnScreen(ColumnX(c) + 0.5f, y).x - OnScreen(ColumnX(c) - 0.5f, y).x);
        const auto [lo, hi] = std::minmax_element(widths.begin(), widths.end());
        EXPECT_GT(*lo, 0.0f);
        EXPECT_LE(*hi / *lo - 1.0f, 0.03f)
            << "row at y " << y << ": columns " << *lo << " to " << *hi << " px";
        const float left = OnScreen(BoardFraming::Left, y).x, right = OnScreen(BoardFraming::Right, y).x;
        EXPECT_LE(std::fabs((left + right) * 0.5f - w * 0.5f), 0.02f * w)
            << "margins " << left << " and " << (w - right) << " px";
    }
    // Rows are as tall at the top as at the bottom: the look is square to the board both ways.
    const float bottomRow = OnScreen(0.0f, 0.5f).y - OnScreen(0.0f, -0.5f).y;
    const float topRow = OnScreen(0.0f, 6.8f).y - OnScreen(0.0f, 5.8f).y;
    EXPECT_NEAR(topRow / bottomRow, 1.0f, 0.01f);
}

// The board just below the HUD's read-outs, clear of the banner, with the bands at its edges; the room
// the screen has to spare is above the score card and below the board, never between the two.
void BoardFramingTest::CheckPlacement() const {
    auto* view = FindFirstActive<GameView>();
    ASSERT_NE(view, nullptr);
    const float h = static_cast<float>(Screen::height());
    float hudBottom = 1e9f;
    for (const Text* t :
         {view->GetParts().textComboValue, view->GetParts().textBurstCount, view->GetParts().textBonusTime})
        hudBottom = std::min(hudBottom, t->GetComponent<RectTransform>()->GetScreenRect().y);
    const float bannerTop = DesktopAdsService::BannerRect({320, 50}, AdPosition::Bottom).yMax();
    const float top = OnScreen(0.0f, BoardFraming::Top).y, bottom = OnScreen(0.0f, BoardFraming::Bottom).y;
    const float gap = BoardFraming::Gap * h / 1334.0f;
    EXPECT_LT(top, hudBottom);
    EXPECT_NEAR(hudBottom - top, gap, 1.0f) << "room left between the HUD and the board";
    EXPECT_GT(bottom, bannerTop);
    const GameObject* cardObject = FindObject("ScoreCard");
    ASSERT_NE(cardObject, nullptr);
    const RectTransform* card = cardObject->GetComponent<RectTransform>();
    const float above = Screen::safeArea().yMax() - card->GetScreenRect().yMax(), below = bottom - bannerTop;
    EXPECT_LE(above, below + 0.05f * h) << "the spare room is not shared above and below";
    // The bands meet the board's edges.
    EXPECT_NEAR(frame->GetTop(), top, 1.0f);
    EXPECT_NEAR(frame->GetBottom(), bottom, 1.0f);
    // Centred across.
    const float left = OnScreen(BoardFraming::Left, 3.15f).x, right = OnScreen(BoardFraming::Right, 3.15f).x;
    EXPECT_NEAR((left + right) * 0.5f, static_cast<float>(Screen::width()) * 0.5f, 0.02f * Screen::width());
}

TEST_P(BoardFramingTest, BoardSitsBetweenTheHudAndTheBanner) { CheckPlacement(); }

// A page's phone turned back, its window resized: the scene is laid out again for the new shape, with
// the HUD's panel fitted to the new safe area first.
TEST_P(BoardFramingTest, AChangedScreenIsLaidOutAgain) {
    const Shape others[] = {{750, 1334, {}}, {1125, 2436, {0.0f, 102.0f, 1125.0f, 2202.0f}}, {390, 844, {}}};
    for (const Shape& s : others) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen::SetSize(s.w, s.h);
        if (s.safeArea.width > 0.0f)
            Screen::SetSafeArea(s.safeArea);
        else
            Screen::ClearSafeArea();
        Step(1);
        CheckPlacement();
    }
}

TEST_P(BoardFramingTest, BandsHideThePiecesOffTheBoard) {
    // Every corner of a block: parked or flown out 10 units below its cell (the top row is the highest),
    // or dropping in from 10 units above (the bottom row is the lowest).
    for (int c = 0; c < PuzzleConst::CellX; ++c)
        for (float dx : {-0.5f, 0.5f})
            for (float dy : {-0.5f, 0.5f})
                for (float dz : {-0.5f, 0.5f}) {
                    const float x = ColumnX(c) + dx;
                    EXPECT_LT(OnScreen(x, PuzzleConst::OffsetY + PieceLook::OutsidePosition.y + dy, dz).y,
                              frame->GetBottom());
                    EXPECT_GT(OnScreen(x, PieceLook::RespawnPosition.y + dy, dz).y, frame->GetTop());
                }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BoardFramingTest,
                         ::testing::Values(Shape{450, 800, {}}, Shape{750, 1334, {}},
                                           Shape{1125, 2436, {0.0f, 102.0f, 1125.0f, 2202.0f}}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
