// The rating request: made 0.5 s after the menu only when a round was finished since start-up, in Japanese
// or English by the system language; the desktop dialog's answers; and the message's line breaking.
#include "ShellFixture.h"
#include "platform/io/Settings.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/RatePromptDialogSetup.h"
#include "shell/RatePromptDialog.h"
#include "shell/TitleView.h"

namespace shelltest {
namespace {

// The helpers lift the service over its own threshold, so that what a title test sees depends on
// the title's decision and not on a missing event.
class RatePromptTest : public ShellTest {
protected:
    // A service whose own rule lets the prompt show.
    static void AllowPrompt() {
        for (int i = 0; i < RatePrompt::MinEvents; ++i) RatePrompt::Instance().IncrementCustomEventCount();
        // An ASSERT inside a helper leaves only the helper, not the test that called it; the
        // failure is recorded and the caller goes on.
        ASSERT_TRUE(RatePrompt::Instance().ShouldShow());
    }
    // Finds the dialog object even while it is hidden, which the case without a request relies on
    // when it checks IsVisible.
    static RatePromptDialog* Dialog() { return FindFirstActive<RatePromptDialog>(); }
    static std::string LabelOf(Button* b) { return b->GetComponentInChildren<Text>(true)->text; }
};

TEST_F(RatePromptTest, AskedHalfASecondAfterTheMenuOnlyAfterAFinishedRound) {
    struct Case {
        const char* name;
        int roundsCleared;
        SystemLanguage language;
        RatePrompt::Texts want;  // empty title: no request at all
    } cases[] = {
        {"first entry after start-up", 0, SystemLanguage::English, {}},
        {"back from a finished round",
         1,
         SystemLanguage::English,
         {"Rate my App", "If you like my app, please take a moment to rate it. Thanks for your support!",
          "Rate it now", "Remind me later", "No, Thanks"}},
        {"back from a finished round, Japanese system",
         2,
         SystemLanguage::Japanese,
         {"遊んでくれてありがとう！", "よろしければアプリの評価にご協力ください。", "評価する", "あとで",
          "評価しない"}},
        {"any other language", 1, SystemLanguage::Other, {"Rate my App", "", "Rate it now", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameManager::Instance().Reset();
        for (int i = 0; i < c.roundsCleared; ++i) GameManager::Instance().ClearGame(100, false);
        RatePrompt::Instance().Reset();
        // Each case has enough events, so the silence after start-up can come only from the
        // missing round.
        AllowPrompt();
        Application::SetSystemLanguage(c.language);
        StartUp(TitleScene::Name);
        Step();  // the menu is shown at the end of this frame
        // Stays 0 when no request is made. The loop starts at 2 because the step above was frame
        // 1.
        int askedAt = 0;
        // Runs to frame 60, well past the expected 31 or 32, so that finding nothing in the first
        // case means something.
        for (int f = 2; f <= 60 && !askedAt; ++f) {
            Step();
            // The whole trace is read after each step, but the loop ends at the first "show", so
            // an entry found here was written in frame f.
            for (const auto& j : TraceOf("rate_prompt"))
                if (j["op"] == "show") askedAt = f;
        }
        if (c.want.title.empty()) {
            EXPECT_EQ(askedAt, 0);
            EXPECT_FALSE(Dialog()->IsVisible());
            continue;
        }
        // 0.5 s of game time after the end of the first frame.
        EXPECT_GE(askedAt, 31);
        // 0.5 s is 30 frames at 60 per second. Counted from the end of frame 1 that gives 31, with
        // one frame more allowed for rounding in the summed frame times.
        EXPECT_LE(askedAt, 32);
        ASSERT_TRUE(Dialog()->IsVisible());
        // The texts are checked in two places: as the service received them, and as the buttons
        // really show them.
        const RatePrompt::Texts& got = RatePrompt::Instance().LastTexts();
        EXPECT_EQ(got.title, c.want.title);
        EXPECT_EQ(LabelOf(Dialog()->GetParts().rate), c.want.rate);
        // The row for other languages leaves the message empty and so checks only the title and
        // the first button, enough to tell English from Japanese.
        if (!c.want.message.empty()) {
            EXPECT_EQ(got.message, c.want.message);
            EXPECT_EQ(got.later, c.want.later);
            EXPECT_EQ(got.refuse, c.want.refuse);
            EXPECT_EQ(LabelOf(Dialog()->GetParts().later), c.want.later);
            EXPECT_EQ(LabelOf(Dialog()->GetParts().refuse), c.want.refuse);
        }
    }
}

TEST_F(RatePromptTest, DialogAnswersGoToTheService) {
    enum class Act { Rate, Later, Refuse, BackKey };
    struct Case {
        const char* name;
        Act act;
        RatePrompt::Answer answer;
        bool storeOpened;
    } cases[] = {
        {"rate it now", Act::Rate, RatePrompt::Answer::Rated, true},
        {"remind me later", Act::Later, RatePrompt::Answer::Later, false},
        {"no, thanks", Act::Refuse, RatePrompt::Answer::Refused, false},
        {"back key dismisses as later", Act::BackKey, RatePrompt::Answer::Later, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameManager::Instance().Reset();
        // A finished round and enough events are both needed here, or no dialog would appear to be
        // answered.
        GameManager::Instance().ClearGame(100, false);
        RatePrompt::Instance().Reset();
        AllowPrompt();
        StartUp(TitleScene::Name);
        // 45 frames go past frame 32, the latest at which the request may come.
        Step(45);
        RatePromptDialog* d = Dialog();
        ASSERT_TRUE(d->IsVisible());
        const RatePromptDialog::Parts& p = d->GetParts();
        if (c.act == Act::BackKey) {
            PressKey(KeyCode::Backspace);
        } else {
            Button* b = c.act == Act::Rate ? p.rate : c.act == Act::Later ? p.later : p.refuse;
            Click(b->GetComponent<RectTransform>()->GetScreenRect());
        }
        Step(2);
        EXPECT_FALSE(d->IsVisible());
        EXPECT_EQ(RatePrompt::Instance().LastAnswer(), c.answer);
        if (c.storeOpened) {
            // Stops here unless exactly one address was opened, because the next line reads
            // element 0. The expected address comes from the settings, so the test holds no copy
            // of it.
            ASSERT_EQ(Application::openedURLs().size(), 1u);
            EXPECT_EQ(Application::openedURLs()[0], Settings::Get("StoreUrl"));
        } else {
            EXPECT_TRUE(Application::openedURLs().empty());
        }
        // The prompt answered the key; the menu beneath did not also open the quit dialog.
        EXPECT_FALSE(AndroidEscape::IsDialogOpen());
        EXPECT_TRUE(FindFirstActive<TitleView>()->IsVisible());
    }
}

// One continuous story without the title scene: each step builds on the event count and the answer
// left by the steps before, so they cannot be reordered.
TEST_F(RatePromptTest, StandInKeepsItsOwnRulesAcrossRuns) {
    RatePromptDialog* dialog = RatePromptDialogSetup::Create();
    RatePrompt& service = RatePrompt::Instance();
    const RatePrompt::Texts texts{"Rate my App", "m", "Rate it now", "Remind me later", "No, Thanks"};
    auto events = [&service](int n) {
        for (int i = 0; i < n; ++i) service.IncrementCustomEventCount();
    };
    // Asks; when the prompt shows, answers with `button`.
    auto ask = [&](Button* RatePromptDialog::Parts::*button) {
        bool shown = RatePromptDialog::Request(texts);
        EXPECT_EQ(dialog->IsVisible(), shown);
        if (shown) (dialog->GetParts().*button)->InvokeClick();
        // Holds on both paths: the prompt was answered and closed, or it never opened.
        EXPECT_FALSE(dialog->IsVisible());
        return shown;
    };
    using P = RatePromptDialog::Parts;

    EXPECT_FALSE(ask(&P::later)) << "not before a few events";
    // Stops one event short, so that the single event further down proves the exact threshold.
    events(RatePrompt::MinEvents - 1);
    EXPECT_FALSE(ask(&P::later));
    events(1);
    EXPECT_TRUE(ask(&P::later)) << "enough events";
    EXPECT_FALSE(ask(&P::later)) << "later means later, not at once";
    // The wait after "later" is tested at its edge too: one event short is still refused, and the
    // next one lets the prompt show.
    events(RatePrompt::RemindAfterEvents - 1);
    EXPECT_FALSE(ask(&P::later));
    events(1);
    EXPECT_TRUE(ask(&P::refuse)) << "asked again some events after \"later\"";
    events(10);
    EXPECT_FALSE(ask(&P::later)) << "never again after \"No, Thanks\"";
    // The counter and the answers are the player's, kept for the next run.
    service.Load();
    EXPECT_EQ(service.LastAnswer(), RatePrompt::Answer::Refused);
    EXPECT_FALSE(ask(&P::later));
    // No step pressed the rate button, so nothing may have been opened.
    EXPECT_TRUE(Application::openedURLs().empty());
}

TEST_F(RatePromptTest, MessageBreaksIntoLinesThatFit) {
    const float size = RatePromptDialog::MessageFontSize, width = RatePromptDialog::MessageWidth;
    struct Case {
        const char* name;
        std::string text;
        float width;
        // Japanese text has no spaces to replace, so its lines are joined back with nothing
        // between them.
        bool japanese;
    } cases[] = {
        {"English message", "If you like my app, please take a moment to rate it. Thanks for your support!",
         width, false},
        {"Japanese message", "よろしければアプリの評価にご協力ください。", 300.0f, true},
        {"short text stays whole", "Rate my App", width, false},
        {"a word longer than the line keeps its own line", "Supercalifragilistic ok", 60.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string wrapped = RatePromptDialog::WrapText(c.text, c.width, size);
        std::vector<std::string> lines;
        // Splits by hand so that an empty piece after a final line break is kept: "a\n" gives "a"
        // and "", and the check for empty lines below catches it.
        for (size_t i = 0;;) {
            size_t nl = wrapped.find('\n', i);
            lines.push_back(wrapped.substr(i, nl == std::string::npos ? std::string::npos : nl - i));
            if (nl == std::string::npos) break;
            i = nl + 1;
        }
        // Nothing lost: the breaks stand where spaces were (or between Japanese characters).
        std::string joined;
        // "Supercalifragilistic" and "ok" on two lines join with one space into the original text,
        // so a lost or doubled character shows up.
        for (size_t i = 0; i < lines.size(); ++i) joined += (i && !c.japanese ? " " : "") + lines[i];
        EXPECT_EQ(joined, c.text);
        for (const std::string& line : lines) {
            EXPECT_FALSE(line.empty());
            // A line of one word without spaces has nowhere to break and may be wider than the
            // limit. Japanese lines are always measured.
            if (line.find(' ') != std::string::npos || c.japanese) {
                float w = Draw2D::MeasureText(line, size).x;
                EXPECT_LE(w, c.width) << line;
            }
            // With a start position of 0, rfind can match only at the beginning of the line, so a
            // result of 0 means that the line starts with the mark.
            EXPECT_NE(line.rfind("。", 0), 0u) << "a line begins with a closing mark: " << line;
        }
        // The size is in bytes. The Japanese message has 21 characters of 3 bytes, 63 in all, so
        // both long messages have to break while the two short texts are left out.
        if (c.text.size() > 40) {
            EXPECT_GT(lines.size(), 1u);
        }
    }
}

TEST_F(RatePromptTest, JapaneseLinesBreakBetweenWords) {
    const float size = RatePromptDialog::MessageFontSize;
    // Where a break may fall: after a word and its particle or ending, never inside one ("ご協力く /
    // ださい").
    struct Case {
        std::string text;
        // Joined together, these have to give the text exactly, because the allowed breaks are
        // computed from their lengths.
        std::vector<std::string> words;
        std::vector<float> widths;  // each at least as wide as the widest word
    } cases[] = {
        {"よろしければアプリの評価にご協力ください。",
         {"よろしければ", "アプリの", "評価に", "ご協力ください。"},
         {RatePromptDialog::MessageWidth, 420.0f, 300.0f}},
        {"遊んでくれてありがとう！", {"遊んでくれてありがとう！"}, {RatePromptDialog::MessageWidth}},
    };
    for (const Case& c : cases) {
        std::vector<size_t> allowed;
        size_t at = 0;
        // A running sum of byte lengths. The first text allows breaks after 18, 30, 39 and 63
        // bytes.
        for (const std::string& w : c.words) allowed.push_back(at += w.size());
        for (float width : c.widths) {
            SCOPED_TRACE(c.text + " in " + std::to_string(width));
            const std::string wrapped = RatePromptDialog::WrapText(c.text, width, size);
            size_t consumed = 0;
            for (size_t i = 0; (i = wrapped.find('\n', i)) != std::string::npos; ++i) {
                // Each earlier line break added one byte to the wrapped text. With breaks after
                // the first two words they stand at 18 and 31; taking off the one before gives 18
                // and 30, both allowed.
                const size_t breakAt = i - consumed;  // bytes of the text before this break
                ++consumed;
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), breakAt), allowed.end())
                    << "a break inside a word:\n"
                    << wrapped;
            }
            // For the last line nl is npos, so the length passed to substr is far too large and is
            // cut at the end of the text; the loop then stops.
            for (size_t i = 0, nl = 0; nl != std::string::npos; i = nl + 1) {
                nl = wrapped.find('\n', i);
                // No line is exempt here, since each width has room for the widest word.
                EXPECT_LE(Draw2D::MeasureText(wrapped.substr(i, nl - i), size).x, width) << wrapped;
            }
        }
    }
}

}  // namespace
}  // namespace shelltest
