// The game's panels against the advertisement placeholder shown with them: the pause and result cards
// stay whole on the screen and above the 300 x 250 rectangle at the bottom, on the shortest screens (the
// design's own shape) as on tall ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowLayout.h"
#include "platform/app/Screen.h"
#include "platform/services/DesktopAdsService.h"

namespace {

TEST(PanelPlacementTest, PauseAndResultCardsClearTheRectangleAd) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{450, 800}, Size{750, 1334}, Size{1080, 1920}, Size{1125, 2436}}) {
        const flows::Layout game =
            flows::Layout::Of("Game", size.w, size.h, {"PausePanel/Card", "ResultPanel/Card"});
        Screen::SetSize(size.w, size.h);
        const Rect ad = DesktopAdsService::BannerRect(AdSize::MediumRectangle(), AdPosition::Bottom);
        for (const char* card : {"PausePanel/Card", "ResultPanel/Card"}) {
            SCOPED_TRACE(std::string(card) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            const Rect r = game.RectOf(card);
            EXPECT_GE(r.y, ad.yMax() + 1.0f) << "the card runs into the ad below it";
            EXPECT_LE(r.yMax(), static_cast<float>(size.h));
            EXPECT_GE(r.x, 0.0f);
            EXPECT_LE(r.xMax(), static_cast<float>(size.w));
        }
    }
}

// The title's cards over the banner at the bottom: each stays whole on the screen and clear of the banner,
// the tall phone measured with its safe area as the program runs it.
TEST(PanelPlacementTest, TitleCardsClearTheBanner) {
    struct Size {
        int w, h;
        Rect safe;
    };
    const std::vector<std::string> cards = {
        "AboutPanel/Card",     "OptionPanel/Card",  "OptionPanel/OnlineCard", "RecordsPanel/Card",
        "HowToPlayPanel/Card", "RankingPanel/Card", "ConsentPanel/Card",      "NameEntryPanel/Card"};
    for (Size size : {Size{450, 800, {}}, Size{750, 1334, {}}, Size{1125, 2436, {0, 102, 1125, 2202}}}) {
        const flows::Layout title = flows::Layout::Of("Title", size.w, size.h, cards, size.safe);
        Screen::SetSize(size.w, size.h);
        const Rect ad = DesktopAdsService::BannerRect(AdSize::Banner(), AdPosition::Bottom);
        for (const std::string& card : cards) {
            SCOPED_TRACE(card + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            const Rect r = title.RectOf(card);
            EXPECT_GE(r.y, ad.yMax() + 1.0f) << "the card runs into the banner below it";
            EXPECT_LE(r.yMax(), static_cast<float>(size.h));
            EXPECT_GE(r.x, 0.0f);
            EXPECT_LE(r.xMax(), static_cast<float>(size.w));
        }
    }
}

}  // namespace
