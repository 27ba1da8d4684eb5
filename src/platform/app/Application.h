#pragma once
// The running application: data folder, version, language, platform, quitting, web pages.
#include <functional>
#include <string>
#include <vector>

enum class SystemLanguage { English, Japanese, Other };
enum class RuntimePlatform { LinuxPlayer, Android };

class Application {
public:
    // Folder for the save file and other per-user files, ending in '/': the one set below, else
    // SDL_GetPrefPath ("$XDG_DATA_HOME/tirvane/LoopBurst/", "~/.local/share/tirvane/LoopBurst/"; an empty or
    // relative XDG_DATA_HOME is ignored). With HOME
    // unset or not an absolute path, the home folder comes from the password database; never the current
    // folder or "/". Empty when there is no home at all, with persistentDataPathError() saying why.
    static std::string persistentDataPath();
    static std::string persistentDataPathError();
    // Where a played window keeps the player's files, worked out and made nowhere ("" without a home):
    // a run with a folder of its own must not write there either.
    static std::string playerDataPath();
    // Created if missing; a folder that cannot be made, or a file in its place, leaves the path empty and
    // persistentDataPathError() saying why.
    static void SetPersistentDataPath(const std::string& dir);
    static bool persistentDataPathSet();                 // SetPersistentDataPath was called
    static void ResetPersistentDataPath();               // back to the player's own folder
    static std::string version();                        // from the build
    static SystemLanguage systemLanguage();              // from the preferred locales
    static void SetSystemLanguage(SystemLanguage lang);  // override (tests, --lang)
    static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }

    static void Quit();
    static bool quitRequested();
    // Whether the program may offer to quit (a web page cannot close itself).
    static bool canQuit();

    // Opens a web address in the user's browser; headless runs only record it.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();
    static void SetHeadless(bool headless);
    static bool headless();
    // False when no frame of this run is ever drawn (headless without screenshots): purely visual work
    // (fragments, particles) may skip what only a picture would show. True unless told. Inline: every
    // piece asks each frame.
    static void SetDrawing(bool drawing) { s_drawing = drawing; }
    static bool drawing() { return s_drawing; }
    // Called for every OpenURL (trace).
    static void SetURLObserver(std::function<void(const std::string&)> obs);

    // Window focus, as the window reports it (always true headless). focusLossCount grows by one at every
    // loss, so a reader polling once a frame still sees a loss and regain that both fell between frames.
    static bool hasFocus();
    static void SetFocus(bool focused);
    static int focusLossCount();

    // The game says whether it is at rest, waiting for the player with nothing under way (a round's result
    // shown): a scripted headless run whose script is spent ends there.
    static void SetResting(bool resting) { s_resting = resting; }
    static bool resting() { return s_resting; }

    static void Reset();

private:
    static inline bool s_drawing = true;
    static inline bool s_resting = false;
};
