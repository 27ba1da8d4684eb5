#include "platform/app/Application.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/app/Host.h"

namespace {
// dataPath and dataPathError are not both filled: one set means the lookup is settled, both empty
// means it has yet to happen.
struct State {
    std::string dataPath;
    std::string dataPathError;
    bool dataPathSet = false;
    std::optional<SystemLanguage> language;
    bool quit = false;
    bool headless = false;
    std::vector<std::string> urls;
    std::function<void(const std::string&)> urlObserver;
    bool focused = true;
    int focusLosses = 0;
};
// Made at the first call, so it is ready even when another file's static initialiser asks.
State& S() {
    static State s;
    return s;
}
}  // namespace

namespace {
// Refuses null, an empty string, a relative path and the bare root "/".
bool Absolute(const char* path) { return path && path[0] == '/' && path[1] != '\0'; }

// The player's folder the way SDL_GetPrefPath finds it, with the home folder taken from the password
// database when the environment gives none worth using (an empty or relative HOME would put the save
// under "/" or the current folder).
std::string HomeFromPasswords() {
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        Absolute(found->pw_dir))
        return found->pw_dir;
    return std::string();
}

std::string FindDataPath(std::string& error) {
    // An XDG_DATA_HOME that is empty or relative is to be ignored (the XDG rules): SDL would take it as
    // it is and put the folder under "/" or the current folder.
    if (const char* set = std::getenv("XDG_DATA_HOME"); set && !Absolute(set)) unsetenv("XDG_DATA_HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (Absolute(xdg) || ((!xdg || !xdg[0]) && Absolute(std::getenv("HOME")))) {
        char* p = SDL_GetPrefPath("tirvane", "LoopBurst");
        if (p) {
            std::string path = p;
            SDL_free(p);
            return path;
        }
        error = std::string("cannot make the data folder: ") + SDL_GetError();
        return std::string();
    }
    const std::string home = HomeFromPasswords();
    if (home.empty()) {
        error =
            "no data folder: HOME is not set and the password database has no home folder for this "
            "user; give one with --data-dir DIR";
        return std::string();
    }
    std::string path = home + "/.local/share/tirvane/LoopBurst/";
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        error = "cannot make the data folder " + path + ": " + ec.message();
        return std::string();
    }
    return path;
}
}  // namespace

std::string Application::persistentDataPath() {
    auto& st = S();
    // A failure is remembered like a success, so the search is not repeated until
    // ResetPersistentDataPath.
    if (st.dataPath.empty() && st.dataPathError.empty()) st.dataPath = FindDataPath(st.dataPathError);
    return st.dataPath;
}

std::string Application::playerDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (Absolute(xdg)) return std::string(xdg) + "/tirvane/LoopBurst/";
    const char* home = std::getenv("HOME");
    const std::string base = Absolute(home) ? std::string(home) : HomeFromPasswords();
    return base.empty() ? std::string() : base + "/.local/share/tirvane/LoopBurst/";
}

std::string Application::persistentDataPathError() {
    // Runs the lookup if it has not happened yet; otherwise the error would be empty just for want
    // of asking.
    persistentDataPath();
    return S().dataPathError;
}

bool Application::persistentDataPathSet() { return S().dataPathSet; }

void Application::ResetPersistentDataPath() {
    S().dataPath.clear();
    S().dataPathError.clear();
    S().dataPathSet = false;
}

void Application::SetPersistentDataPath(const std::string& dir) {
    std::string d = dir.empty() ? "./" : dir;
    if (d.back() != '/') d += '/';
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    S().dataPath = d;
    S().dataPathError.clear();
    S().dataPathSet = true;
    // A folder that cannot be made, or a file in its place, holds no save: said now, not after a round.
    std::error_code kind;
    if (!std::filesystem::is_directory(d, kind)) {
        std::string bare = d;
        while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
        const bool file = std::filesystem::exists(bare, kind);
        S().dataPath.clear();
        S().dataPathError = "cannot use the data folder " + dir + ": " +
                            (file ? std::string("it is a file, not a folder")
                                  : (ec ? ec.message() : std::string("it cannot be made")));
    }
}

std::string Application::version() { return LB_VERSION; }

SystemLanguage Application::systemLanguage() {
    auto& st = S();
    if (st.language) return *st.language;
    SystemLanguage lang = SystemLanguage::English;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends the list with an entry whose language is null, so an empty list keeps English.
        // Only the first preference counts: "ja" gives Japanese, "fr" gives Other.
        if (locales[0].language) {
            std::string l = locales[0].language;
            lang = l == "ja" ? SystemLanguage::Japanese
                             : (l == "en" ? SystemLanguage::English : SystemLanguage::Other);
        }
        SDL_free(locales);
    }
    st.language = lang;
    return lang;
}

void Application::SetSystemLanguage(SystemLanguage lang) { S().language = lang; }

void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
bool Application::canQuit() { return Host::canQuit(); }

void Application::OpenURL(const std::string& url) {
    auto& st = S();
    // Recorded before the observer runs, so an observer that reads openedURLs() finds this address
    // last.
    st.urls.push_back(url);
    if (st.urlObserver) st.urlObserver(url);
    if (!st.headless) SDL_OpenURL(url.c_str());
}

const std::vector<std::string>& Application::openedURLs() { return S().urls; }
void Application::SetHeadless(bool headless) { S().headless = headless; }
bool Application::headless() { return S().headless; }
void Application::SetURLObserver(std::function<void(const std::string&)> obs) {
    S().urlObserver = std::move(obs);
}

void Application::Reset() {
    auto& st = S();
    st.quit = false;
    st.urls.clear();
    st.urlObserver = nullptr;
    st.focused = true;
    st.focusLosses = 0;
    s_drawing = true;
    s_resting = false;
}

bool Application::hasFocus() { return S().focused; }
void Application::SetFocus(bool focused) {
    auto& st = S();
    // Only a change from focused to unfocused counts: the reports false, false, true, false add
    // two.
    if (st.focused && !focused) ++st.focusLosses;
    st.focused = focused;
}
int Application::focusLossCount() { return S().focusLosses; }
