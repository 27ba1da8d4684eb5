// The quit question's answer contract: one dialog at a time, a "no" that allows a new dialog, a "yes"
// that quits in the next QuitCheck and never inside the listener. First against a fake Java bridge (the
// phone's path, with the exact calls that build the system dialog), then in the game with the desktop
// dialog, pressed through the pointer frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/Fonts.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/QuitDialog.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "scenes/QuitDialogSetup.h"
#include "shell/AndroidEscape.h"
#include "support/ScriptedPointer.h"

namespace {

// ---- A fake bridge: every Java call is written to a log; proxies handed to Java are kept. ----

struct JavaLog {
    // One line for each logged call, in the order made, such as "builder.create()". The tests
    // compare whole lists, so order and arguments count as much as the calls themselves.
    std::vector<std::string> calls;
    // Filled by runOnUiThread and left waiting until RunUiThread drains it, which keeps asking for
    // a dialog apart from building it.
    std::vector<std::shared_ptr<JavaProxy>> runnables;
    // One listener for each dialog built. The contract test counts dialogs by the growth of this
    // list and presses the newest one through back().
    std::vector<std::shared_ptr<JavaProxy>> positive;
    std::vector<std::shared_ptr<JavaProxy>> negative;
};

// Tries the alternatives in turn. A proxy is written with its interface name, so an expected call
// tells a Runnable from a click listener; a value of any other kind, such as a number, becomes
// "?".
std::string Describe(const JavaValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&v)) return "proxy " + (*p)->interfaceName();
    // A reference carries no identity in the log: a test sees that an object was passed, not which
    // one.
    if (std::holds_alternative<JavaRef>(v)) return "object";
    return "?";
}

// One class plays the activity, the builder and the dialog; only the name written before the dot
// differs. Methods are told apart by their text, so an unexpected call is still logged and
// answered with an empty value.
class FakeObject : public JavaObject {
public:
    FakeObject(std::string name, JavaLog& log) : _name(std::move(name)), _log(log) {}
    JavaValue Call(const std::string& method, const JavaArgs& args) override {
        std::string line = _name + "." + method + "(";
        for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Describe(args[i]);
        _log.calls.push_back(line + ")");
        // at() and std::get both throw when an argument is missing or is no proxy, so a wrongly
        // formed call fails the test instead of storing something useless. The runnable is
        // argument 0; a listener is argument 1, after the button's text.
        auto proxy = [&](size_t i) { return std::get<std::shared_ptr<JavaProxy>>(args.at(i)); };
        if (method == "runOnUiThread") _log.runnables.push_back(proxy(0));
        if (method == "setPositiveButton") _log.positive.push_back(proxy(1));
        if (method == "setNegativeButton") _log.negative.push_back(proxy(1));
        // The new object is named "dialog" and shares the same log, which is how "dialog.show()"
        // lands after the builder's lines.
        if (method == "create") return JavaRef(std::make_shared<FakeObject>("dialog", _log));
        return {};  // the builder's own return value is not used
    }
    JavaValue Get(const std::string&) override { return {}; }

private:
    std::string _name;
    // A reference to the log inside FakeBridge, so the bridge has to outlive the objects it hands
    // out.
    JavaLog& _log;
};

class FakeBridge : public IJavaBridge {
public:
    JavaLog log;
    // When false, GetStatic still logs the request but returns an empty value, as if the game had
    // no activity to show a dialog on.
    bool hasActivity = true;
    std::string PlayerClassName() const override { return "com.unity3d.player.UnityPlayer"; }
    JavaValue GetStatic(const std::string& className, const std::string& field) override {
        log.calls.push_back("static " + className + "." + field);
        if (!hasActivity) return {};
        return JavaRef(std::make_shared<FakeObject>("activity", log));
    }
    // Neither answered nor logged, so a static call would not show up in the compared lists.
    JavaValue CallStatic(const std::string&, const std::string&, const JavaArgs&) override { return {}; }
    JavaRef New(const std::string& className, const JavaArgs& args) override {
        // Only the first argument is written. For the dialog builder that is the activity, giving
        // "new android.app.AlertDialog$Builder(object)".
        log.calls.push_back("new " + className + "(" + (args.empty() ? "" : Describe(args[0])) + ")");
        return std::make_shared<FakeObject>("builder", log);
    }
};

// Plays Android's part in a button press: onClick gets the dialog, here an empty reference, and
// the button's number, which Android defines as -1 for the positive button and -2 for the negative
// one.
void Click(const std::shared_ptr<JavaProxy>& listener, int32_t button) {
    listener->Invoke("onClick", {JavaRef{}, button});
}

class AndroidEscapeNativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // AndroidEscape and Application keep static state that outlives a test, so both are reset
        // before and after each one.
        AndroidEscape::Reset();
        Application::Reset();
        Application::SetSystemLanguage(SystemLanguage::Japanese);  // the dialog's words as they were given
        JavaBridge::Install(&bridge);
    }
    void TearDown() override {
        // The bridge is a member of this fixture, so its pointer is withdrawn before the fixture
        // is destroyed.
        JavaBridge::Install(nullptr);
        AndroidEscape::Reset();
        Application::Reset();
    }
    // Runs the UI thread's queue, as Android would between two game frames.
    void RunUiThread() {
        // The queue is taken out before anything runs. A runnable posted during the loop goes into
        // the bridge's own list and waits for the next call, and the loop never walks a vector
        // that is growing.
        auto pending = std::move(bridge.log.runnables);
        // A moved-from vector is only promised to be valid, not empty; clearing it makes sure that
        // no runnable runs twice.
        bridge.log.runnables.clear();
        for (auto& r : pending) r->Invoke("run", {});
    }
    FakeBridge bridge;
};

// Checks two stages. ShowAlert alone may only fetch the activity and post a Runnable; the builder
// calls have to wait until the UI thread's turn.
TEST_F(AndroidEscapeNativeTest, TheSystemDialogIsBuiltOnTheUiThreadWithItsFourTexts) {
    AndroidEscape::ShowAlert();
    EXPECT_EQ(bridge.log.calls,
              (std::vector<std::string>{"static com.unity3d.player.UnityPlayer.currentActivity",
                                        "activity.runOnUiThread(proxy java.lang.Runnable)"}));
    bridge.log.calls.clear();
    RunUiThread();
    // Java writes a nested type with "$" in its class name, so the interface has to be spelled
    // this way for a proxy to match it.
    const std::string listener = "proxy android.content.DialogInterface$OnClickListener";
    // Comparing the whole list also fixes the order: the texts and listeners are set before
    // create, and show comes last. setCancelable(false) keeps the back key from closing the dialog
    // without an answer.
    EXPECT_EQ(bridge.log.calls, (std::vector<std::string>{
                                    "new android.app.AlertDialog$Builder(object)",
                                    "builder.setTitle(確認)",
                                    "builder.setMessage(アプリケーションを終了しますか？)",
                                    "builder.setCancelable(false)",
                                    "builder.setPositiveButton(はい, " + listener + ")",
                                    "builder.setNegativeButton(いいえ, " + listener + ")",
                                    "builder.create()",
                                    "dialog.show()",
                                }));
}

struct ContractCase {
    const char* name;
    std::vector<std::string> steps;  // show, ui, yes, no, check, activity-off, activity-on
    // Counts dialogs really built in "ui" steps, not requests: "show", "show", "ui" gives 1, and
    // "show" without "ui" gives 0.
    int dialogsBuilt;
    // The state after the last step. It is already true once a request is posted, before the UI
    // thread has built anything, as in the "show", "check" case.
    bool open;
    // Kept apart from quit because a "yes" sets only this one; the following check turns it into a
    // quit request.
    bool quitConfirmed;
    bool quit;
};

TEST_F(AndroidEscapeNativeTest, AnswerContract) {
    const std::vector<ContractCase> cases = {
        {"a check with no dialog ever shown does nothing", {"check"}, 0, false, false, false},
        {"the back key twice shows one dialog",
         {"show", "show", "ui", "show", "check"},
         1,
         true,
         false,
         false},
        {"yes does not quit inside the listener", {"show", "ui", "yes"}, 1, false, true, false},
        {"yes quits at the next check", {"show", "ui", "yes", "check"}, 1, false, true, true},
        {"yes is not taken while the dialog counts as open", {"show", "check"}, 0, true, false, false},
        {"no, then the exit button again: a new dialog",
         {"show", "ui", "no", "show", "ui", "check"},
         2,
         true,
         false,
         false},
        {"yes after an earlier no", {"show", "ui", "no", "show", "ui", "yes", "check"}, 2, false, true, true},
        {"no activity: nothing shown, the next request tries again",
         {"activity-off", "show", "activity-on", "show", "ui"},
         1,
         true,
         false,
         false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        AndroidEscape::Reset();
        Application::Reset();
        // A new log also drops the listeners of the case before, so back() cannot reach a dialog
        // from an earlier row.
        bridge.log = JavaLog{};
        bridge.hasActivity = true;
        int built = 0;
        for (const std::string& step : tc.steps) {
            if (step == "show") AndroidEscape::ShowAlert();
            if (step == "check") AndroidEscape::QuitCheck();
            if (step == "activity-off") bridge.hasActivity = false;
            if (step == "activity-on") bridge.hasActivity = true;
            if (step == "ui") {
                // The list keeps growing through a case, so only the difference counts. With
                // "show", "ui", "no", "show", "ui" it goes from 0 to 1 and then from 1 to 2, and
                // built ends at 2.
                size_t before = bridge.log.positive.size();
                RunUiThread();
                built += static_cast<int>(bridge.log.positive.size() - before);
            }
            // back() needs a non-empty list, so in the table a "yes" or "no" has to follow a "ui"
            // step that built a dialog.
            if (step == "yes") Click(bridge.log.positive.back(), -1);
            if (step == "no") Click(bridge.log.negative.back(), -2);
        }
        EXPECT_EQ(built, tc.dialogsBuilt);
        EXPECT_EQ(AndroidEscape::IsDialogOpen(), tc.open);
        EXPECT_EQ(AndroidEscape::IsQuitConfirmed(), tc.quitConfirmed);
        EXPECT_EQ(Application::quitRequested(), tc.quit);
    }
}

// ---- The desktop dialog, in the game. ----

// Stands in for the title scene: the exit button and the back key ask, every frame checks.
class TitleStandIn : public Component {
public:
    // 0 means no quit has been seen yet; otherwise the number of the first frame in which the
    // request was visible.
    int quitFrame = 0;

protected:
    // The order matters: the quit request is read right after QuitCheck in the same update, so
    // quitFrame names the very frame whose check made the request.
    void Update() override {
        if (Input::GetKeyDown(KeyCode::Backspace)) AndroidEscape::ShowAlert();
        AndroidEscape::QuitCheck();
        if (Application::quitRequested() && quitFrame == 0) quitFrame = Time::frameCount();
    }
};

// Searches the objects of all scenes instead of asking QuitDialog::Current(), so a second dialog
// behind the current one would be counted too. A dialog that has its answer but still exists is
// left out.
int OpenDialogs() {
    int n = 0;
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (const auto& o : SceneManager::SceneAt(s)->objects())
            if (o && !o->IsDestroyed())
                if (auto* d = o->GetComponent<QuitDialog>(); d && d->answer() == QuitDialog::Answer::None)
                    ++n;
    return n;
}

class QuitDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::Reset(true);
        AndroidEscape::Reset();
        Application::Reset();
        Application::SetSystemLanguage(SystemLanguage::Japanese);
        Screen::SetSize(750, 1334);
        Input::AddSource(&input);
        QuitDialog::SetLayout(&QuitDialogSetup::Create);
        Canvas* canvas = UIBuilder::CreateCanvas("TitleCanvas", 0);
        exitButton = UIBuilder::CreateButton(canvas->transform(), "Exit", "Exit", {0.5f, 0.5f}, {0.0f, 0.0f},
                                             {300, 120});
        // The count goes up before the request, so exitClicks tells how many presses reached the
        // game's button whether or not a dialog opened.
        exitButton->AddOnClick([this] {
            ++exitClicks;
            AndroidEscape::ShowAlert();
        });
        title = GameObject::Create("Title")->AddComponent<TitleStandIn>();
        Frame();
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::Reset(true);
        AndroidEscape::Reset();
        Application::Reset();
    }
    // A fixed step of 1/60 s, so frame counts stand for game time: the 15 frames in
    // OpenByExitButton are 0.25 s.
    void Frame() { Engine::Frame(1.0f / 60.0f); }
    // A press and release at the centre of a control's screen rectangle; returns the frame of the click.
    int Tap(Vector2 at) {
        input.pointer = {at.x, at.y, 0.0f};
        // Down and up each need a frame of their own. Changed twice before one frame, the pointer
        // would show only its last state and no press would be seen.
        input.down = true;
        Frame();
        input.down = false;
        Frame();
        return Time::frameCount();
    }
    static Vector2 Centre(Component* c) {
        const Vector3 centre = c->GetComponent<RectTransform>()->GetScreenRect().center();
        return {centre.x, centre.y};
    }
    // Returns null when the press opened nothing. Tests that go on to use the dialog assert on
    // this first, and the test without a layout expects it.
    QuitDialog* OpenByExitButton() {
        Tap(Centre(exitButton));
        for (int i = 0; i < 15; ++i) Frame();  // let it finish opening
        return QuitDialog::Current();
    }

    ScriptedPointer input;
    // Like title, an unowned pointer to an object that lives in the scene.
    Button* exitButton = nullptr;
    int exitClicks = 0;
    TitleStandIn* title = nullptr;
};

TEST_F(QuitDialogTest, TheDialogShowsTheFourTextsInFacesThatHaveTheirGlyphs) {
    QuitDialog* dialog = OpenByExitButton();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleText()->text, "確認");
    EXPECT_EQ(dialog->messageText()->text, "アプリケーションを終了しますか？");
    EXPECT_EQ(dialog->positiveButton()->GetComponentInChildren<Text>()->text, "はい");
    EXPECT_EQ(dialog->negativeButton()->GetComponentInChildren<Text>()->text, "いいえ");
    // Every character must come out of a face that really draws it (no empty boxes).
    for (const Text* t : {dialog->titleText(), dialog->messageText(),
                          dialog->positiveButton()->GetComponentInChildren<Text>(),
                          dialog->negativeButton()->GetComponentInChildren<Text>()}) {
        const std::string& s = t->text;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp = 0;
            unsigned char c = static_cast<unsigned char>(s[i]);
            // The lead byte gives the length of the UTF-8 character: below 0x80 one byte, below
            // 0xE0 two, below 0xF0 three, otherwise four. The text has to be valid UTF-8, because
            // the following bytes are taken without a check.
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // Keeps the lead byte's payload bits. For "は", bytes E3 81 AF, the mask is 0x7F >> 3 =
            // 0x0F and leaves 3; adding six bits from each following byte gives 0xC1 and then
            // 0x306F.
            cp = len == 1 ? c : c & (0x7F >> len);
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            i += static_cast<size_t>(len);
            // The face is chosen for each character by weight and code point, so one string may
            // draw on several faces.
            TTF_Font* font = Fonts::Get(Fonts::FaceFor(t->bold, cp, 32), 32);
            // Stops the test here, because the glyph query below needs a real font.
            ASSERT_NE(font, nullptr) << "no font for U+" << std::hex << cp;
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                << "no glyph for U+" << std::hex << cp << " in " << s;
        }
    }
}

TEST_F(QuitDialogTest, YesQuitsInTheNextFrameNotInTheClick) {
    QuitDialog* dialog = OpenByExitButton();
    ASSERT_NE(dialog, nullptr);
    int clickFrame = Tap(Centre(dialog->positiveButton()));
    EXPECT_FALSE(Application::quitRequested()) << "the click frame itself must not quit";
    EXPECT_EQ(QuitDialog::Current(), nullptr) << "the dialog closed with the press";
    Frame();
    // quitFrame is set in the title's own update, so this shows that the first check after the
    // click made the request: a click in frame 20 has to give 21.
    EXPECT_EQ(title->quitFrame, clickFrame + 1);
}

TEST_F(QuitDialogTest, NoThenTheExitButtonAgainOpensANewDialog) {
    QuitDialog* first = OpenByExitButton();
    ASSERT_NE(first, nullptr);
    Tap(Centre(first->negativeButton()));
    Frame();
    EXPECT_EQ(OpenDialogs(), 0);
    EXPECT_FALSE(AndroidEscape::IsDialogOpen());

    QuitDialog* second = OpenByExitButton();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OpenDialogs(), 1);
    // The second click shows that the game's button takes presses again once the dialog is gone.
    EXPECT_EQ(exitClicks, 2);
    EXPECT_FALSE(AndroidEscape::IsQuitConfirmed());
    // Half a second of further checks with the new dialog unanswered: the earlier "no" must not
    // turn into a quit later on.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(title->quitFrame, 0);
}

TEST_F(QuitDialogTest, WhileOpenTheDialogIsModalAndNotCancelable) {
    QuitDialog* dialog = OpenByExitButton();
    ASSERT_NE(dialog, nullptr);
    Vector2 exitCentre = Centre(exitButton);
    // The panel is reached as the parent of the title text, so this relies on the layout placing
    // that text directly inside the panel.
    Rect panel = dialog->titleText()
                     ->transform()
                     ->parent()
                     ->gameObject()
                     ->GetComponent<RectTransform>()
                     ->GetScreenRect();
    // The back key twice, a press beside the panel, and a press over the game's exit button below it.
    input.keys = {KeyCode::Backspace};
    Frame();
    input.keys = {KeyCode::Backspace};
    Frame();
    // Half of the panel's corner position lies outside it on both axes: a corner at (80, 400)
    // gives (40, 200).
    Tap({panel.x * 0.5f, panel.y * 0.5f});
    Tap(exitCentre);  // the game's button lies under the panel
    Tap({exitCentre.x, panel.y - 10.0f});
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(QuitDialog::Current(), dialog) << "still the one open dialog";
    EXPECT_EQ(OpenDialogs(), 1);
    // The one click is the press that opened the dialog.
    EXPECT_EQ(exitClicks, 1) << "nothing under the dialog took a press";
    EXPECT_FALSE(Application::quitRequested());
}

TEST_F(QuitDialogTest, ADialogTornDownUnansweredLetsTheNextOneOpen) {
    ASSERT_NE(OpenByExitButton(), nullptr);
    Engine::Reset();
    SceneManager::Reset(true);
    // The open state has to end with the dialog. Left at true, it would make each later request
    // look like a second one and be ignored.
    EXPECT_FALSE(AndroidEscape::IsDialogOpen());
    EXPECT_FALSE(AndroidEscape::IsQuitConfirmed());
    // Asked directly, as the exit button belonged to the scene that was reset. The layout given in
    // SetUp still serves after both resets.
    AndroidEscape::ShowAlert();
    EXPECT_NE(QuitDialog::Current(), nullptr);
}

TEST_F(QuitDialogTest, WithoutALayoutNoDialogOpensAndTheNextRequestMayTryAgain) {
    QuitDialog::SetLayout(nullptr);
    Log::SetCapture(true);
    EXPECT_EQ(OpenByExitButton(), nullptr);
    EXPECT_EQ(OpenDialogs(), 0);
    EXPECT_FALSE(AndroidEscape::IsDialogOpen()) << "nothing can ever answer a dialog that was not shown";
    // One request gives one message; the frames that run after the tap must not repeat it.
    EXPECT_EQ(Log::captured().size(), 1u);
    // An EXPECT does not stop the test when the size is wrong, so emptiness is checked again
    // before element 0 is read.
    EXPECT_TRUE(!Log::captured().empty() && Log::captured()[0].find("quit dialog") != std::string::npos);
    Log::SetCapture(false);

    QuitDialog::SetLayout(&QuitDialogSetup::Create);
    EXPECT_NE(OpenByExitButton(), nullptr);
    // Both taps reached the button, including the one that could open nothing.
    EXPECT_EQ(exitClicks, 2);
}

}  // namespace
