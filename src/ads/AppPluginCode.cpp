#include "ads/AppPluginCode.h"

#include "platform/io/Settings.h"
#include "platform/io/Trace.h"
#include "platform/services/JavaBridge.h"

void AppPluginCode::SetupFlurryAnalytics() {
    IJavaBridge* bridge = JavaBridge::Current();
    // The key is a secret of the publisher's account: it goes to the plug-in and nowhere else.
    if (Trace::enabled()) Trace::Write("analytics", {{"op", "setup"}, {"bridge", bridge != nullptr}});
    if (!bridge) return;
    JavaRef activity = JavaBridge::AsObject(bridge->GetStatic(bridge->PlayerClassName(), "currentActivity"));
    bridge->CallStatic(FlurryClassName, "Initialize", {activity, Settings::Get("AnalyticsKey")});
}
