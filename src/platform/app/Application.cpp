#include "platform/app/Application.h"

#include <SDL.h>

#include <filesystem>
#include <optional>

#include "platform/app/Host.h"

namespace {
struct State {
    std::string dataPath;
    std::optional<SystemLanguage> language;
    bool quit = false;
    bool headless = false;
    std::vector<std::string> urls;
    std::function<void(const std::string&)> urlObserver;
    bool focused = true;
    int focusLosses = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

std::string Application::persistentDataPath() {
    auto& st = S();
    if (st.dataPath.empty()) {
        char* p = SDL_GetPrefPath("tirvane", "LoopBurst");
        if (p) {
            st.dataPath = p;
            SDL_free(p);
        } else {
            st.dataPath = "./";
        }
    }
    return st.dataPath;
}

void Application::SetPersistentDataPath(const std::string& dir) {
    std::string d = dir.empty() ? "./" : dir;
    if (d.back() != '/') d += '/';
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    S().dataPath = d;
}

std::string Application::version() { return LB_VERSION; }

SystemLanguage Application::systemLanguage() {
    auto& st = S();
    if (st.language) return *st.language;
    SystemLanguage lang = SystemLanguage::English;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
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
}

bool Application::hasFocus() { return S().focused; }
void Application::SetFocus(bool focused) {
    auto& st = S();
    if (st.focused && !focused) ++st.focusLosses;
    st.focused = focused;
}
int Application::focusLossCount() { return S().focusLosses; }
