// The title scene: the menu appears at the end of the first frame with the title music; the menu, about and
// option views answer their buttons and the back key as the scene's listener table says (views switched,
// click sounds, links opened, the quit dialog); the scene leaves for the game behind the fade.
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "game/CubeAnimation.h"
#include "game/OptionView.h"
#include "game/RecordBook.h"
#include "platform/io/Settings.h"
#include "platform/math/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/services/QuitDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/FadeManager.h"
#include "services/PlayerOptions.h"
#include "services/SaveData.h"
#include "services/ScreenMonitor.h"
#include "services/SeId.h"
#include "shell/AboutView.h"
#include "shell/AppDelegate.h"
#include "shell/HowToPlayView.h"
#include "shell/RecordsView.h"
#include "shell/TitleView.h"
#include "shell/ViewFocus.h"
#include "support/ButtonContrast.h"

namespace shelltest {
namespace {

class TitleTest : public ShellTest {
public:  // the case table's actions call these
    using ShellTest::PressKey;
    void Enter() {
        StartUp(TitleScene::Name);
        Step();
    }
    static TitleView* Menu() { return FindFirstActive<TitleView>(); }
    static AboutView* About() { return FindFirstActive<AboutView>(); }
    static OptionView* Option() { return FindFirstActive<OptionView>(); }
    static RecordsView* Records() { return FindFirstActive<RecordsView>(); }
    static HowToPlayView* HowTo() { return FindFirstActive<HowToPlayView>(); }
    // A player who has read how to play: Start goes straight to the round.
    static void MarkHowToPlaySeen() {
        PlayerOptions::Instance().Reset();
        PlayerOptions::Instance().SetHowToPlaySeen(true);
    }
    void ClickButton(Button* b) {
        ASSERT_NE(b, nullptr);
        // Let a panel that is still growing in settle first, as a player would.
        Step(15);
        Click(b->GetComponent<RectTransform>()->GetScreenRect());
    }
    // Click sounds asked for: a request is either started on a channel or dropped.
    static int DecideCount() {
        int n = 0;
        for (const char* e : {"se", "se_dropped"})
            for (const auto& j : TraceOf(e)) n += j["id"] == static_cast<int>(SeId::Decide);
        return n;
    }
};

TEST_F(TitleTest, MenuAndMusicComeAtTheEndOfTheFirstFrame) {
    StartUp(TitleScene::Name);
    input.keys.push_back(KeyCode::Backspace);  // in the first frame no view is shown to take it
    Step();
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(Menu()->IsVisible());
    EXPECT_FALSE(About()->IsVisible());
    EXPECT_FALSE(Option()->IsVisible());
    EXPECT_FALSE(AndroidEscape::IsDialogOpen());
    auto bgm = TraceOf("bgm");
    ASSERT_EQ(bgm.size(), 1u);
    EXPECT_EQ(bgm[0]["id"], 0);
    EXPECT_EQ(bgm[0]["frame"], 1);
    // Only the ranking service of this platform is pictured.
    EXPECT_FALSE(Menu()->GetParts().imageGameCenter->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Menu()->GetParts().imageGameService->gameObject()->activeInHierarchy());
}

TEST_F(TitleTest, BestScoreShowsOnceThereIsOne) {
    // A fresh install has none to show; a best set since start-up shows when the menu comes back.
    StartUp(TitleScene::Name);
    Step();
    ASSERT_NE(Menu(), nullptr);
    const Text* best = Menu()->GetParts().textBestScore;
    ASSERT_NE(best, nullptr);
    EXPECT_FALSE(best->enabled());
    SaveData::Instance().SetHighScore(3460);
    Menu()->Hide();
    Menu()->Show();
    EXPECT_TRUE(best->enabled());
    EXPECT_EQ(best->text, "BEST 3460");
}

TEST_F(TitleTest, EveryButtonLabelReadsOnItsFace) {
    // The menu, the about and option views and the rate prompt, all built with the scene.
    StartUp(TitleScene::Name);
    Step();
    const auto buttons = ButtonContrasts();
    EXPECT_GE(buttons.size(), 8u);
    for (const ButtonContrast& b : buttons) EXPECT_GE(b.ratio, 4.5f) << b.name << " \"" << b.label << "\"";
}

TEST_F(TitleTest, ButtonsAndBackKeyFollowTheListenerTable) {
    enum class Shown { Menu, About, Option, Records };
    struct Case {
        const char* name;
        std::function<void(TitleTest&)> act;
        Shown shown;
        int decides;
        std::string url;  // setting whose address was opened, "" for none
        bool quitDialog;
    } cases[] = {
        {"option", [](TitleTest& t) { t.ClickButton(Menu()->GetParts().buttonOption); }, Shown::Option, 1, "",
         false},
        {"ranking", [](TitleTest& t) { t.ClickButton(Menu()->GetParts().buttonRanking); }, Shown::Records, 1,
         "", false},
        {"ranking, back",
         [](TitleTest& t) {
             t.ClickButton(Menu()->GetParts().buttonRanking);
             t.ClickButton(Records()->GetParts().buttonBack);
         },
         Shown::Menu, 2, "", false},
        {"ranking, back key",
         [](TitleTest& t) {
             t.ClickButton(Menu()->GetParts().buttonRanking);
             t.PressKey(KeyCode::Backspace);
         },
         Shown::Menu, 2, "", false},
        {"about", [](TitleTest& t) { t.ClickButton(Menu()->GetParts().buttonAbout); }, Shown::About, 1, "",
         false},
        {"about, back",
         [](TitleTest& t) {
             t.ClickButton(Menu()->GetParts().buttonAbout);
             t.ClickButton(About()->GetParts().buttonBack);
         },
         Shown::Menu, 2, "", false},
        {"about, back key",
         [](TitleTest& t) {
             t.ClickButton(Menu()->GetParts().buttonAbout);
             t.PressKey(KeyCode::Backspace);
         },
         Shown::Menu, 2, "", false},
        {"about, link",
         [](TitleTest& t) {
             t.ClickButton(Menu()->GetParts().buttonAbout);
             t.ClickButton(About()->GetParts().buttonLink);
         },
         Shown::About, 1, "LauncherUrl", false},
        {"about, privacy policy",
         [](TitleTest& t) {
             t.ClickButton(Menu()->GetParts().buttonAbout);
             t.ClickButton(About()->GetParts().buttonPolicy);
         },
         Shown::About, 1, "PrivacyPolicyUrl", false},
        {"option, back key",
         [](TitleTest& t) {
             t.ClickButton(Menu()->GetParts().buttonOption);
             t.PressKey(KeyCode::Backspace);
         },
         Shown::Menu, 2, "", false},
        {"back key on the menu", [](TitleTest& t) { t.PressKey(KeyCode::Backspace); }, Shown::Menu, 0, "",
         true},
        {"escape is not the desktop's back key", [](TitleTest& t) { t.PressKey(KeyCode::Escape); },
         Shown::Menu, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Enter();
        c.act(*this);
        Step(3);
        EXPECT_EQ(Menu()->IsVisible(), c.shown == Shown::Menu);
        EXPECT_EQ(About()->IsVisible(), c.shown == Shown::About);
        EXPECT_EQ(Option()->IsVisible(), c.shown == Shown::Option);
        EXPECT_EQ(Records()->IsVisible(), c.shown == Shown::Records);
        EXPECT_EQ(DecideCount(), c.decides);
        if (c.url.empty()) {
            EXPECT_TRUE(Application::openedURLs().empty());
        } else {
            ASSERT_EQ(Application::openedURLs().size(), 1u);
            EXPECT_EQ(Application::openedURLs()[0], Settings::Get(c.url));
            EXPECT_FALSE(Settings::Get(c.url).empty());
        }
        EXPECT_EQ(AndroidEscape::IsDialogOpen(), c.quitDialog);
        EXPECT_EQ(LoadedCount(TitleScene::GameSceneName), 0);
        // A phone's back button on the page is kept for a panel or dialog, and leaves from the menu.
        EXPECT_EQ(AppDelegate::BackKeyWanted(), c.shown != Shown::Menu || c.quitDialog);
    }
}

TEST_F(TitleTest, RankingListsTheRecordsOfTheDataFolder) {
    // Three rounds of an earlier run, on 2001-09-09 (UTC).
    RecordBook::SetClock([] { return int64_t{1000000000}; });
    setenv("TZ", "UTC", 1);
    tzset();
    RecordBook::Instance().Reset();
    for (int score : {300, 1200, 700}) RecordBook::Instance().AddRound({score, RecordBook::Now(), 3, 1});
    RecordBook::SetClock(nullptr);
    Enter();
    ClickButton(Menu()->GetParts().buttonRanking);
    const RecordsView::Parts& p = Records()->GetParts();
    const char* best[] = {"1200", "700", "300", ""};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.rows[static_cast<size_t>(i)].score->text, best[i]) << i;
    EXPECT_EQ(p.rows[0].date->text, "2001-09-09");
    EXPECT_EQ(p.rows[0].combo->text, "3");
    EXPECT_EQ(p.rows[0].bombs->text, "1");
    EXPECT_FALSE(p.textEmpty->gameObject()->activeSelf());
    EXPECT_EQ(p.textPlayed->text, "Rounds played  3");
    EXPECT_EQ(p.textTotal->text, "Total score  2200");
    // A band behind every other listed row, none behind the rows with no round.
    auto bands = [&] {
        std::vector<int> shown;
        for (int i = 0; i < RecordBook::MaxBest; ++i)
            if (const Image* band = p.rows[static_cast<size_t>(i)].band;
                band && band->gameObject()->activeSelf())
                shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(bands(), (std::vector<int>{0, 2}));

    // A fresh folder: the view says so instead of showing an empty table.
    RecordBook::Instance().Reset();
    ClickButton(p.buttonBack);
    ClickButton(Menu()->GetParts().buttonRanking);
    EXPECT_TRUE(p.textEmpty->gameObject()->activeSelf());
    EXPECT_EQ(p.rows[0].score->text, "");
    EXPECT_TRUE(bands().empty()) << "the empty table's words are drawn across a band";
    RecordBook::Instance().Reset();
}

TEST_F(TitleTest, HowToPlayComesOnceBeforeTheFirstRoundAndFromTheQuestionMark) {
    // A fresh data folder: Start shows how to play, whose button starts the round.
    Enter();
    ClickButton(Menu()->GetParts().buttonStart);
    ASSERT_TRUE(HowTo()->IsVisible());
    EXPECT_FALSE(Menu()->IsVisible());
    EXPECT_EQ(HowTo()->GetMode(), HowToPlayView::Mode::Start);
    EXPECT_EQ(HowTo()->GetParts().buttonClose->GetComponentInChildren<Text>()->text, "Play");
    EXPECT_EQ(LoadedCount(TitleScene::GameSceneName), 0);
    ClickButton(HowTo()->GetParts().buttonClose);
    Step(60);
    EXPECT_EQ(LoadedCount(TitleScene::GameSceneName), 1);
    EXPECT_EQ(DecideCount(), 2);

    // The next run remembers: Start leaves at once; "?" shows the panel to close, and so does the back key.
    Restart();
    Enter();
    ClickButton(Menu()->GetParts().buttonStart);
    EXPECT_FALSE(HowTo()->IsVisible());
    Restart();
    Enter();
    ClickButton(Menu()->GetParts().buttonHowToPlay);
    ASSERT_TRUE(HowTo()->IsVisible());
    EXPECT_EQ(HowTo()->GetParts().buttonClose->GetComponentInChildren<Text>()->text, "Got it");
    ClickButton(HowTo()->GetParts().buttonClose);
    EXPECT_TRUE(Menu()->IsVisible());
    ClickButton(Menu()->GetParts().buttonHowToPlay);
    PressKey(KeyCode::Backspace);
    EXPECT_FALSE(HowTo()->IsVisible());
    EXPECT_TRUE(Menu()->IsVisible());
    EXPECT_EQ(LoadedCount(TitleScene::GameSceneName), 0);
}

// Every block, mark and glyph of the how-to-play pictures keeps inside its picture's well.
TEST_F(TitleTest, HowToPlayPicturesKeepInsideTheirWells) {
    Enter();
    ClickButton(Menu()->GetParts().buttonHowToPlay);
    ASSERT_TRUE(HowTo()->IsVisible());
    Step(30);  // grown in
    int pictures = 0;
    SceneManager::ForEachScene([&](Scene& s) {
        for (const auto& o : s.objects()) {
            if (!o || o->name() != "Picture") continue;
            ++pictures;
            const auto* wellRect = o->GetComponent<RectTransform>();
            const Rect well = wellRect->GetScreenRect();
            const float scale = well.width / wellRect->sizeDelta.x;  // screen pixels per design unit
            for (Transform* child : o->transform()->children()) {
                Rect r = child->gameObject()->GetComponent<RectTransform>()->GetScreenRect();
                if (const Text* t = child->gameObject()->GetComponent<Text>()) {
                    // A glyph's box is wider than its ink: take the text's own size, centred in the box.
                    const Vector2 ink = Draw2D::MeasureText(t->text, t->fontSize * scale, t->bold);
                    r = Rect{r.x + (r.width - ink.x) * 0.5f, r.y + (r.height - ink.y) * 0.5f, ink.x, ink.y};
                }
                EXPECT_TRUE(r.x >= well.x - 0.5f && r.xMax() <= well.xMax() + 0.5f && r.y >= well.y - 0.5f &&
                            r.yMax() <= well.yMax() + 0.5f)
                    << "picture " << pictures << ": " << child->gameObject()->name() << " (" << r.x << ", "
                    << r.y << ", " << r.width << " x " << r.height << ") leaves its well (" << well.x << ", "
                    << well.y << ", " << well.width << " x " << well.height << ")";
            }
        }
    });
    EXPECT_EQ(pictures, HowToPlayView::ItemCount);
}

TEST_F(TitleTest, APlayerWithRecordedRoundsIsNotShownHowToPlay) {
    RecordBook::Instance().Reset();
    RecordBook::Instance().AddRound({100, 1, 1, 0});
    Enter();
    ClickButton(Menu()->GetParts().buttonStart);
    EXPECT_FALSE(HowTo()->IsVisible());
    EXPECT_TRUE(FadeManager::Instance()->IsOperate());
    RecordBook::Instance().Reset();
}

TEST_F(TitleTest, KeysMoveAVisibleFocusPressButtonsAndMoveSliders) {
    MarkHowToPlaySeen();
    Enter();
    Step(15);
    ViewFocus* focus = FindFirstActive<ViewFocus>();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(focus->IsShown());
    // The first key only shows the focus, on the menu's main action (not the "?" above it in the corner).
    PressKey(KeyCode::Down);
    EXPECT_TRUE(focus->IsShown());
    EXPECT_EQ(focus->GetFocused(), Menu()->GetParts().buttonStart);
    PressKey(KeyCode::PadUp);
    EXPECT_EQ(focus->GetFocused(), Menu()->GetParts().buttonHowToPlay);
    PressKey(KeyCode::Down);
    PressKey(KeyCode::Down);
    PressKey(KeyCode::Up);
    PressKey(KeyCode::Down);
    EXPECT_EQ(focus->GetFocused(), Menu()->GetParts().buttonOption);
    PressKey(KeyCode::Return);
    Step(15);
    ASSERT_TRUE(Option()->IsVisible());
    EXPECT_EQ(DecideCount(), 1) << "a key press is a click, sound included";

    // In the option view: the music slider first; left lowers it a tenth, A flips the symbols switch.
    PressKey(KeyCode::Down);
    EXPECT_EQ(focus->GetFocused(), Option()->GetParts().sliderVolumeBgm);
    const float before = Option()->GetParts().sliderVolumeBgm->value();
    PressKey(KeyCode::PadLeft);
    EXPECT_NEAR(Option()->GetParts().sliderVolumeBgm->value(), before - 0.1f, 1e-5f);
    PressKey(KeyCode::Down);
    PressKey(KeyCode::Down);
    EXPECT_EQ(focus->GetFocused(), Option()->GetParts().toggleSymbols);
    PressKey(KeyCode::PadA);
    EXPECT_TRUE(PlayerOptions::Instance().ColorSymbols());
    // B is the back key.
    PressKey(KeyCode::PadB);
    Step(15);
    EXPECT_TRUE(Menu()->IsVisible());
    // A press of the pointer hides the focus again.
    Click(Rect{0.0f, 0.0f, 4.0f, 4.0f});
    EXPECT_FALSE(focus->IsShown());
}

// Where each decor cube is on the screen now, in screen pixels: its centre with the reach of its corners
// as it tumbles (sqrt(3) / 2 of its size).
std::vector<Rect> CubesNow() {
    std::vector<Rect> out;
    const Camera* cam = Camera::main();
    SceneManager::ForEachScene([&](Scene& s) {
        for (const auto& o : s.objects()) {
            if (!o || !o->GetComponent<CubeAnimation>() || !cam) continue;
            const float reach = 0.87f * o->transform()->localScale().x;
            const Vector3 c = o->transform()->position();
            const Vector3 lo = cam->WorldToScreenPoint({c.x - reach, c.y - reach, c.z});
            const Vector3 hi = cam->WorldToScreenPoint({c.x + reach, c.y + reach, c.z});
            out.push_back(Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
        }
    });
    return out;
}

// Through one whole bob the decor cubes meet none of the five menu controls, the "?" in the corner of the
// safe area included, on the design's shape, a small phone and a tall one with a notch.
TEST_F(TitleTest, DecorCubesKeepClearOfEveryMenuButton) {
    struct Shape {
        int w, h;
        Rect safe;  // empty: the whole screen
    };
    for (const Shape& shape :
         {Shape{450, 800, {}}, Shape{750, 1334, {}}, Shape{1125, 2436, {0, 102, 1125, 2202}}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        Engine::Reset();
        SceneManager::Reset();
        Screen::SetSize(shape.w, shape.h);
        if (shape.safe.width > 0.0f)
            Screen::SetSafeArea(shape.safe);
        else
            Screen::ClearSafeArea();
        ScreenMonitor::Initialize();  // measured once per run, as the program does at start-up
        StartUp(TitleScene::Name);
        Step(30);  // the menu grown in
        ASSERT_NE(Menu(), nullptr);
        const TitleView::Parts& parts = Menu()->GetParts();
        std::vector<Rect> buttons;  // in this order in the messages
        for (const Button* b : {parts.buttonHowToPlay, parts.buttonStart, parts.buttonOption,
                                parts.buttonRanking, parts.buttonAbout}) {
            buttons.push_back(b->GetComponent<RectTransform>()->GetScreenRect());
            EXPECT_GE(buttons.back().x, 0.0f);
            EXPECT_LE(buttons.back().xMax(), static_cast<float>(shape.w));
        }
        // One whole bob (2 pi s), frame by frame.
        int meetings = 0;
        for (int frame = 0; frame < 380; ++frame, Step()) {
            const std::vector<Rect> cubes = CubesNow();
            ASSERT_EQ(cubes.size(), 6u);
            for (size_t b = 0; b < buttons.size(); ++b)
                for (const Rect& c : cubes) {
                    const Rect& r = buttons[b];
                    if (c.xMax() <= r.x || r.xMax() <= c.x || c.yMax() <= r.y || r.yMax() <= c.y) continue;
                    if (++meetings <= 3)
                        ADD_FAILURE() << "button " << b << " (" << r.x << ", " << r.y << ", " << r.width
                                      << " x " << r.height << ") meets a cube at (" << c.x << ", " << c.y
                                      << ", " << c.width << " x " << c.height << ") in frame " << frame;
                }
        }
        EXPECT_EQ(meetings, 0);
    }
    Screen::SetSize(750, 1334);
    Screen::ClearSafeArea();
    ScreenMonitor::Initialize();
}

TEST_F(TitleTest, AboutShowsTheVersion) {
    Enter();
    EXPECT_EQ(About()->GetParts().textVersion->text, "ver " + Application::version());
    EXPECT_EQ(AboutView::VersionText().rfind("ver ", 0), 0u);
    EXPECT_NE(Application::version(), "");
}

TEST_F(TitleTest, StartLeavesForTheGameBehindTheFade) {
    MarkHowToPlaySeen();
    Enter();
    ClickButton(Menu()->GetParts().buttonStart);
    FadeManager* fade = FadeManager::Instance();
    EXPECT_TRUE(fade->IsOperate());
    // Nothing is hidden before the jump: the menu stays on screen under the closing cover.
    EXPECT_TRUE(Menu()->IsVisible());
    int frames = 0;
    while (LoadedCount(TitleScene::GameSceneName) == 0 && frames < 60) {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(LoadedCount(TitleScene::Name), 0);
    EXPECT_EQ(DecideCount(), 1);
    EXPECT_EQ(fade->GetStatus(), FadeManager::Status::Finish);  // the game is being revealed
}

// Once Start has been pressed the title is leaving: a back key then must not leave a quit question
// hanging over the game, whose "yes" nobody there would act on (it would quit on the next title instead).
TEST_F(TitleTest, BackKeyWhileLeavingForTheGameAsksNothing) {
    MarkHowToPlaySeen();
    const struct {
        const char* name;
        int frame;    // frames after the release of the click; 0 is the release frame itself
        bool leaves;  // false: the key came first, and the modal dialog took the release
    } cases[] = {{"in the click's frame", 0, false},
                 {"early in the fade-out", 5, true},
                 {"under the complete cover", 29, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Enter();
        Step(15);
        Rect start = Menu()->GetParts().buttonStart->GetComponent<RectTransform>()->GetScreenRect();
        input.pointer = {start.x + start.width * 0.5f, start.y + start.height * 0.5f, 0.0f};
        input.down = true;
        Step();
        input.down = false;
        for (int f = 0; LoadedCount(TitleScene::GameSceneName) == 0 && f < 60; ++f) {
            if (f == c.frame) input.keys.push_back(KeyCode::Backspace);
            Step();
        }
        Step(20);
        // Never both: a game under an open quit question.
        EXPECT_EQ(LoadedCount(TitleScene::GameSceneName), c.leaves ? 1 : 0);
        EXPECT_EQ(AndroidEscape::IsDialogOpen(), !c.leaves);
        EXPECT_EQ(CountAlive<QuitDialog>(), c.leaves ? 0 : 1);
        EXPECT_FALSE(Application::quitRequested());
    }
}

TEST_F(TitleTest, QuitDialogAnswersReachTheTitleScene) {
    Enter();
    PressKey(KeyCode::Backspace);
    PressKey(KeyCode::Backspace);  // the dialog is already open: no second one
    ASSERT_TRUE(AndroidEscape::IsDialogOpen());
    EXPECT_EQ(CountAlive<QuitDialog>(), 1);

    // "いいえ": closed, nothing quits, and the back key asks again with a new dialog.
    Step(15);
    Click(QuitDialog::Current()->negativeButton()->GetComponent<RectTransform>()->GetScreenRect());
    Step();
    EXPECT_FALSE(AndroidEscape::IsDialogOpen());
    PressKey(KeyCode::Backspace);
    ASSERT_TRUE(AndroidEscape::IsDialogOpen());
    EXPECT_FALSE(AndroidEscape::IsQuitConfirmed());

    // "はい": the title scene quits in the frame after the answer, not in the listener.
    Step(15);
    Click(QuitDialog::Current()->positiveButton()->GetComponent<RectTransform>()->GetScreenRect());
    EXPECT_FALSE(Application::quitRequested());
    Step();
    EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
}  // namespace shelltest
