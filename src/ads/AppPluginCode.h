#pragma once
// Start-up calls into the Android plug-ins, made before the first scene loads.
class AppPluginCode {
public:
    static constexpr const char* FlurryClassName = "jp.tirvane.plugin.Flurry";

    // Starts the analytics plug-in with the current activity and the key from the settings file
    // ("AnalyticsKey"). Where there is no Java bridge (the desktop) there is nothing to start.
    static void SetupFlurryAnalytics();
};
