#pragma once
// Asks whether to quit, from the title screen's back key and exit button. On a phone it shows the
// system's alert dialog through the Java bridge; on the desktop (no bridge) the in-game QuitDialog with
// the same texts and the same two listeners. The answer is kept in two flags that the dialog's listeners
// set, possibly on another thread (the phone's UI thread), and the title scene polls:
//
//   AndroidEscape::ShowAlert()   opens the dialog unless one is open (the exit handler calls it);
//   AndroidEscape::QuitCheck()   once per frame from the title scene: quits the application when the
//                                last dialog was answered yes and has closed.
//
// A "yes" therefore quits in the title scene's next frame, never inside the listener. IsDialogOpen and
// IsQuitConfirmed read the two flags (tests, the bot).
#include <atomic>
#include <memory>
#include <string>

#include "platform/services/JavaBridge.h"

class AndroidEscape : public std::enable_shared_from_this<AndroidEscape> {
public:
    // The dialog's four texts in the game's language: "確認", "アプリケーションを終了しますか？", "はい"
    // and "いいえ" in Japanese.
    static const char* TitleText();
    static const char* MessageText();
    static const char* PositiveText();
    static const char* NegativeText();
    static constexpr const char* ClickListenerInterface = "android.content.DialogInterface$OnClickListener";

    static void ShowAlert();
    static void QuitCheck();

    static bool IsDialogOpen() { return _instance.load() != nullptr; }
    static bool IsQuitConfirmed() { return _applicationQuit.load(); }
    // Forgets any dialog and answer (tests; a dialog torn down with its scene cannot answer any more).
    static void Reset();

    // The dialog's "はい" listener: records the quit first, then closes, so a reader that sees the dialog
    // closed also sees the quit.
    class PositiveButtonListner : public JavaProxy {
    public:
        explicit PositiveButtonListner(std::shared_ptr<AndroidEscape> owner);
        JavaValue Invoke(const std::string& method, const JavaArgs& args) override;

    private:
        std::shared_ptr<AndroidEscape> _owner;
    };
    // The "いいえ" listener: only closes.
    class NegativeButtonListner : public JavaProxy {
    public:
        explicit NegativeButtonListner(std::shared_ptr<AndroidEscape> owner);
        JavaValue Invoke(const std::string& method, const JavaArgs& args) override;

    private:
        std::shared_ptr<AndroidEscape> _owner;
    };

private:
    AndroidEscape();
    // Puts the dialog on the screen; false when there is nowhere to show it.
    bool Open();
    bool OpenNative(IJavaBridge& bridge);
    bool OpenInGame();
    void BuildNativeDialog(IJavaBridge& bridge, const JavaRef& activity);

    // The dialog being shown (its owner lives as long as its listeners); empty when none is open.
    static inline std::atomic<AndroidEscape*> _instance{nullptr};
    static inline std::atomic<bool> _applicationQuit{false};
};
