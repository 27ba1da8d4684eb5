#include "shell/AndroidEscape.h"

#include <functional>

#include "platform/app/Application.h"
#include "platform/services/QuitDialog.h"
#include "services/TextTable.h"

namespace {
// Android's DialogInterface.BUTTON_POSITIVE and BUTTON_NEGATIVE, passed by the in-game dialog.
constexpr int32_t ButtonPositive = -1;
constexpr int32_t ButtonNegative = -2;

// Runs a function when Java calls the runnable on the UI thread.
class UiRunnable : public JavaProxy {
public:
    explicit UiRunnable(std::function<void()> run) : JavaProxy("java.lang.Runnable"), _run(std::move(run)) {}
    JavaValue Invoke(const std::string& method, const JavaArgs&) override {
        if (method == "run" && _run) _run();
        return {};
    }

private:
    std::function<void()> _run;
};
}  // namespace

AndroidEscape::AndroidEscape() { _applicationQuit.store(false); }

void AndroidEscape::ShowAlert() {
    if (_instance.load() != nullptr) return;
    std::shared_ptr<AndroidEscape> escape(new AndroidEscape());
    // Marked open before the dialog exists, so a press that comes back at once finds it open and closes it.
    _instance.store(escape.get());
    if (!escape->Open()) _instance.store(nullptr);  // nothing shown: nothing can ever close it
}

void AndroidEscape::QuitCheck() {
    if (_instance.load() == nullptr && _applicationQuit.load()) Application::Quit();
}

void AndroidEscape::Reset() {
    _instance.store(nullptr);
    _applicationQuit.store(false);
}

bool AndroidEscape::Open() {
    if (!Application::canQuit()) return false;  // a web page is closed by the player, not by the game
    if (IJavaBridge* bridge = JavaBridge::Current()) return OpenNative(*bridge);
    return OpenInGame();
}

bool AndroidEscape::OpenNative(IJavaBridge& bridge) {
    JavaRef activity = JavaBridge::AsObject(bridge.GetStatic(bridge.PlayerClassName(), "currentActivity"));
    if (!activity) return false;
    std::shared_ptr<AndroidEscape> self = shared_from_this();
    IJavaBridge* b = &bridge;
    auto runnable =
        std::make_shared<UiRunnable>([self, b, activity] { self->BuildNativeDialog(*b, activity); });
    activity->Call("runOnUiThread", {runnable});
    return true;
}

const char* AndroidEscape::TitleText() { return TextTable::Get(TextId::QuitTitle); }
const char* AndroidEscape::MessageText() { return TextTable::Get(TextId::QuitMessage); }
const char* AndroidEscape::PositiveText() { return TextTable::Get(TextId::QuitYes); }
const char* AndroidEscape::NegativeText() { return TextTable::Get(TextId::QuitNo); }

void AndroidEscape::BuildNativeDialog(IJavaBridge& bridge, const JavaRef& activity) {
    JavaRef builder = bridge.New("android.app.AlertDialog$Builder", {activity});
    if (!builder) {
        _instance.store(nullptr);  // no dialog came up: the next request may try again
        return;
    }
    std::shared_ptr<AndroidEscape> self = shared_from_this();
    builder->Call("setTitle", {std::string(TitleText())});
    builder->Call("setMessage", {std::string(MessageText())});
    builder->Call("setCancelable", {false});
    builder->Call("setPositiveButton",
                  {std::string(PositiveText()), std::make_shared<PositiveButtonListner>(self)});
    builder->Call("setNegativeButton",
                  {std::string(NegativeText()), std::make_shared<NegativeButtonListner>(self)});
    JavaRef dialog = JavaBridge::AsObject(builder->Call("create"));
    if (dialog)
        dialog->Call("show");
    else
        _instance.store(nullptr);
}

bool AndroidEscape::OpenInGame() {
    auto positive = std::make_shared<PositiveButtonListner>(shared_from_this());
    auto negative = std::make_shared<NegativeButtonListner>(shared_from_this());
    // No dialog without a layout: the request is then forgotten, and the next one may try again.
    return QuitDialog::Show(
               {TitleText(), MessageText(), PositiveText(), NegativeText()},
               [positive] {
                   positive->Invoke("onClick", {JavaRef{}, ButtonPositive});
               },
               [negative] {
                   negative->Invoke("onClick", {JavaRef{}, ButtonNegative});
               }) != nullptr;
}

AndroidEscape::PositiveButtonListner::PositiveButtonListner(std::shared_ptr<AndroidEscape> owner)
    : JavaProxy(ClickListenerInterface), _owner(std::move(owner)) {}

JavaValue AndroidEscape::PositiveButtonListner::Invoke(const std::string& method, const JavaArgs&) {
    if (method != "onClick") return {};
    _applicationQuit.store(true);
    _instance.store(nullptr);
    return {};
}

AndroidEscape::NegativeButtonListner::NegativeButtonListner(std::shared_ptr<AndroidEscape> owner)
    : JavaProxy(ClickListenerInterface), _owner(std::move(owner)) {}

JavaValue AndroidEscape::NegativeButtonListner::Invoke(const std::string& method, const JavaArgs&) {
    if (method != "onClick") return {};
    _instance.store(nullptr);
    return {};
}
