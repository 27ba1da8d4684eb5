#include "platform/app/AppRunner.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdlib.h>
#if defined(LB_SANITIZED)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Host.h"
#include "platform/app/Process.h"
#include "platform/app/Screen.h"
#include "platform/app/WindowManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/io/Assets.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"
#include "platform/math/Random.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/WindowRenderer.h"
#include "platform/time/StepClock.h"
#include "platform/time/Time.h"

namespace {
struct Hooks {
    std::vector<std::function<void()>> start;
    std::vector<IInputSource*> sources;
    std::vector<std::function<void(int)>> end;
    bool running = false;          // sources now go straight into Input
    IInputSource* last = nullptr;  // the recorder, kept last
};
Hooks& H() {
    static Hooks h;
    return h;
}
double g_updateSeconds = 0.0;
double g_renderSeconds = 0.0;

// After its reader has gone, a headless run plays on at most this long for the round under way to end.
constexpr int kPlayOnFrames = 60 * 180;

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "loopburst: %s\n", message.c_str());
    return code;
}

class Runner {
public:
    explicit Runner(const ProgramOptions& o) : _o(o), _wasMuted(AudioDevice::disabled()) {}
    ~Runner() { Shutdown(); }
    // Everything up to the first frame; returns an exit code when the run cannot start, or -1.
    int Start(const std::string& firstScene);
    bool Frame();  // false: the run is over
    // Runs the frame's fixed steps of 1/60 s and draws once.
    void RunSteps(double delta);
    // A headless scripted run without --frames: its script is spent and the game is at rest, or the
    // cap after the script's end has passed.
    bool ScriptDone();
    int Finish();

private:
    enum class Pump { Quit, Frame, Suspended };
    // The smallest window (9:16), and the room left for the title bar above a window that fits the
    // display's usable height.
    static constexpr int MinWindowHeight = 480;
    static constexpr int WindowFrameAllowance = 48;

    bool OpenWindow();
    // Full screen by the window manager, or, on a display without one, by a borderless window as large
    // as the display; `full` false returns to the window as it was.
    void SetFullScreen(bool full);
    bool IsFullScreen() const;
    void RenderHook();
    void TakeScreenshots(int frame);
    Pump PumpEvents();
    void Pace(double frameStart);
    void Shutdown();
    bool UseThrowAwayDataFolder();
    std::string OutputFailure() const;  // "" while the trace and the recording are fine
    bool PlayOnWithoutOutput();         // an output was lost, but the run goes on for the player's data
    std::string OutputInDataFolder() const;

    const ProgramOptions _o;  // a copy: in a page the run outlives the caller's options
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<RenderSystem> _windowRender;
    std::unique_ptr<OffscreenRenderer> _offscreen;
    SdlInput _sdlInput;
    std::unique_ptr<ScriptedInput> _script;
    InputRecorder _recorder;
    bool _recording = false;
    bool _sdlReady = false;
    bool _vsyncActive = false;
    int _vsyncApplied = -1;
    bool _screenshotFailed = false;
    double _frameStart = 0.0;
    StepClock _stepClock;
    int _framesAfterScript = 0;
    int _frames = 0;
    double _suspendedAt = 0.0;    // when the window went away, 0 while it is shown
    double _resumedAfter = -1.0;  // seconds spent suspended, reported with the first frame after it
    std::string _throwAwayDataDir;
    bool _wasMuted = false;
    bool _signalsSet = false;  // this run installed the stop handlers
    int _lostAtFrame = -1;
    uint64_t _commitsAtLoss = 0;
    bool _coversDisplay = false;  // full screen made by hand: no window manager answers the request
    SDL_Rect _windowed{};         // where the window was before it covered the display
    SDL_Rect _display{};          // the display it covers
    bool _placePending = false;   // moved onto the display once its first events are in
};

bool Runner::UseThrowAwayDataFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/loopburst-data-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    _throwAwayDataDir = pattern;
    Application::SetPersistentDataPath(pattern);
    return true;
}

std::string Runner::OutputFailure() const {
    if (!Trace::ok()) return Trace::error();
    if (_recording && !_recorder.ok()) return _recorder.error();
    return std::string();
}

bool Runner::PlayOnWithoutOutput() {
    // A full disk loses what follows too: stop. A reader that has gone loses the output, not the game: a
    // window plays on to its end; a headless run until the round under way has written its data (or a
    // few minutes of game time, when nothing does).
    if ((!Trace::ok() && !Trace::readerGone()) || (_recording && !_recorder.ok() && !_recorder.readerGone()))
        return false;
    if (_lostAtFrame < 0) {
        _lostAtFrame = _frames;
        _commitsAtLoss = Files::commitCount();
    }
    if (_window) return true;
    return Files::commitCount() == _commitsAtLoss && _frames - _lostAtFrame < kPlayOnFrames;
}

std::string Runner::OutputInDataFolder() const {
    // An output in the data folder would truncate or replace a save before it is read: the run's own
    // folder, and the player's when the run has another.
    const std::string folders[] = {Application::persistentDataPath(), Application::playerDataPath()};
    auto check = [&](const char* option, const std::string& file) {
        for (const std::string& data : folders)
            if (!file.empty() && Files::IsInFolder(file, data))
                return std::string(option) + " " + file + " names a file in the data folder " + data +
                       "; outputs never go there";
        return std::string();
    };
    for (auto [option, file] : {std::pair<const char*, std::string>{"--trace", _o.traceFile},
                                std::pair<const char*, std::string>{"--record", _o.recordFile},
                                std::pair<const char*, std::string>{"--round-log", _o.roundLogFile}})
        if (auto why = check(option, file); !why.empty()) return why;
    for (const auto& shot : _o.screenshots)
        if (auto why = check("--screenshot", shot.file); !why.empty()) return why;
    return std::string();
}

#if defined(LB_SANITIZED)
// Mesa unloads its DRI driver when the display closes; the memory the driver keeps for the whole run is
// then reachable from nowhere and LeakSanitizer reports it, from a module it can no longer name (so no
// suppression can). Sanitizer builds keep the driver mapped, which leaves that memory reachable, as it is.
void KeepGraphicsDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // The EGL vendor library too, which SDL's offscreen driver goes through.
            if ((name.find("/dri/") != std::string::npos && name.size() > 7 &&
                 name.compare(name.size() - 7, 7, "_dri.so") == 0) ||
                name.find("/libEGL_mesa.so") != std::string::npos)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

bool Runner::OpenWindow() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are read as touches, once
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours end the run the ordinary way, window or not
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    _sdlReady = true;
    // With no display SDL falls back to drivers that show nothing: a window run would go on unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_SetError(
            "no display to show it on (set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen to "
            "run unseen)");
        return false;
    }
    // Game controllers are welcome but not needed: without the subsystem the keyboard still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int w = _o.windowWidth > 0 ? _o.windowWidth : _o.width;
    int h = _o.windowHeight > 0 ? _o.windowHeight : _o.height;
    // A window of the default size keeps the game's shape and fits the display's usable height (task
    // bars, title bar); a size asked for is taken as it is.
    SDL_Rect usable{};
    // A page's canvas is the viewport, whatever the display: it is sized in CSS pixels instead.
    if (!Host::browserPaced() && _o.windowHeight <= 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        usable.h > 0) {
        const int room = usable.h - WindowFrameAllowance;
        if (h > room && room >= MinWindowHeight) {
            w = std::max(1, w * room / h);
            h = room;
        }
    }
    Host::WindowSizeFor(w, h);
    _window = SDL_CreateWindow("LoopBurst", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!_window) return false;
    SDL_SetWindowMinimumSize(_window, MinWindowHeight * 9 / 16, MinWindowHeight);
    // The game's icon, drawn at build time among the assets; a missing one leaves the system's.
    if (const std::string icon = Assets::Find("icon.png"); !icon.empty()) {
        if (SDL_Surface* image = IMG_Load(icon.c_str())) {
            SDL_SetWindowIcon(_window, image);
            SDL_FreeSurface(image);
        }
    }
    if (_o.fullscreen) SetFullScreen(true);
    _renderer = WindowRenderer::Create(_window, SDL_RENDERER_PRESENTVSYNC);
    if (!_renderer) return false;
#if defined(LB_SANITIZED)
    KeepGraphicsDriversLoaded();
#endif
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) == 0)
        _vsyncActive = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    _vsyncApplied = 1;
    _windowRender = std::make_unique<RenderSystem>(_renderer);
    return true;
}

bool Runner::IsFullScreen() const {
    return _coversDisplay || (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Runner::SetFullScreen(bool full) {
    if (!full) {
        if (_coversDisplay) {
            _coversDisplay = false;
            SDL_SetWindowBordered(_window, SDL_TRUE);
            SDL_SetWindowSize(_window, _windowed.w, _windowed.h);
            SDL_SetWindowPosition(_window, _windowed.x, _windowed.y);
        } else {
            SDL_SetWindowFullscreen(_window, 0);
        }
        return;
    }
    // A page's canvas and a managed display take the request; SDL then reports the new size itself.
    if (Host::browserPaced() || WindowManager::Present(_window)) {
        SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // With no window manager the window is moved and sized by hand to cover its display: the display
    // applies that at once, and the size SDL reports (and the picture is laid out for) is the real one.
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &display) != 0) return;
    SDL_GetWindowPosition(_window, &_windowed.x, &_windowed.y);
    SDL_GetWindowSize(_window, &_windowed.w, &_windowed.h);
    _coversDisplay = true;
    _display = display;
    SDL_SetWindowBordered(_window, SDL_FALSE);
    SDL_SetWindowSize(_window, display.w, display.h);
    // A window that has just come up keeps the place it was made at; it is moved after its first events.
    _placePending = true;
}

void Runner::TakeScreenshots(int frame) {
    // The frame before a shot is drawn too (not saved), so the picture tells still meshes from moving ones
    // as a window drawing every frame does; every shot of a frame is the same picture, drawn once.
    bool now = false, next = false;
    for (const auto& shot : _o.screenshots) {
        now |= shot.frame == frame;
        next |= shot.frame == frame + 1;
    }
    if (!now && !next) return;
    if (!_offscreen) _offscreen = std::make_unique<OffscreenRenderer>(Screen::width(), Screen::height());
    if (_offscreen->ok()) _offscreen->system().Render();
    for (const auto& shot : _o.screenshots) {
        if (shot.frame != frame) continue;
        std::string why = "cannot draw off screen";
        if (_offscreen->ok() && _offscreen->SavePNG(shot.file, &why)) continue;
        std::fprintf(stderr, "loopburst: output lost: cannot write screenshot %s: %s\n", shot.file.c_str(),
                     why.c_str());
        _screenshotFailed = true;
    }
}

void Runner::RenderHook() {
    AudioSource::FeedStreams();  // the music's next pieces, before the frame's drawing can take a while
    // The frame times are for the debug overlay: a headless run that draws nothing has no one to show
    // them to, and three clock reads were a few per cent of its frame.
    if (!_window && !Application::drawing()) return;
    double start = Now();
    g_updateSeconds = start - _frameStart;
    if (_windowRender) {
        _windowRender->Render();
        SDL_RenderPresent(_renderer);
    }
    TakeScreenshots(Time::frameCount());
    g_renderSeconds = Now() - start;
}

Runner::Pump Runner::PumpEvents() {
    SDL_Event e;
    bool minimised = (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0;
    // A page cannot wait for events: while it is hidden the browser calls us with no frame to run.
    const bool mayWait = !Host::browserPaced();
    for (;;) {
        if (minimised && _suspendedAt == 0.0) {
            // Like a phone app sent to the background: no frames, no drawing, until the window is back.
            _suspendedAt = Now();
            AudioDevice::SetPaused(true);
            if (Trace::enabled()) {
                Trace::Write("window", {{"state", "suspended"}});
                Trace::Flush();
            }
        }
        // Waiting wakes now and then, so a stop signal ends a hidden window too.
        bool got = minimised && mayWait ? SDL_WaitEventTimeout(&e, 100) == 1 : SDL_PollEvent(&e) == 1;
        if (Process::stopSignal() != 0) return Pump::Quit;
        if (!got) {
            if (minimised && mayWait) continue;
            break;
        }
        if (e.type == SDL_QUIT) return Pump::Quit;
        // F11 and Alt+Return switch full screen; they are the window's keys, not the game's.
        if (e.type == SDL_KEYDOWN && !e.key.repeat &&
            (e.key.keysym.sym == SDLK_F11 ||
             ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
              (e.key.keysym.mod & KMOD_ALT) != 0))) {
            const bool full = IsFullScreen();
            SetFullScreen(!full);
            if (Trace::enabled()) Trace::Write("window", {{"state", full ? "windowed" : "fullscreen"}});
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                minimised = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                minimised = false;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetFocus(false);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetFocus(true);
        }
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(_window, &ww, &wh);
        SDL_GetRendererOutputSize(_renderer, &pw, &ph);
        _windowRender->UpdateLetterbox();
        _sdlInput.HandleEvent(e, _windowRender->letterbox(),
                              {static_cast<float>(pw) / static_cast<float>(std::max(1, ww)),
                               static_cast<float>(ph) / static_cast<float>(std::max(1, wh))},
                              {static_cast<float>(pw), static_cast<float>(ph)});
    }
    if (_placePending) {
        _placePending = false;
        if (_coversDisplay) SDL_SetWindowPosition(_window, _display.x, _display.y);
    }
    if (minimised) return Pump::Suspended;
    if (_suspendedAt > 0.0) {
        // The time spent minimised is not game time: the next frame is an ordinary one.
        _resumedAfter = Now() - _suspendedAt;
        _suspendedAt = 0.0;
        AudioDevice::SetPaused(false);
        _frameStart = Now() - 1.0 / 60.0;
    }
    return Pump::Frame;
}

void Runner::Pace(double frameStart) {
    int wantVsync = Time::vSyncCount() > 0 ? 1 : 0;
    if (wantVsync != _vsyncApplied) {
        _vsyncApplied = wantVsync;
        _vsyncActive = SDL_RenderSetVSync(_renderer, wantVsync) == 0 && wantVsync == 1;
    }
    // With vsync the present waits for the display; a vsync that does not block (some drivers) is still
    // held to a sane rate. Without it we sleep to the target rate (60 when none is set).
    int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
    double minFrame = _vsyncActive ? 1.0 / 240.0 : 1.0 / static_cast<double>(fps);
    double left = minFrame - (Now() - frameStart);
    if (left > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

void Runner::Shutdown() {
    Engine::SetRenderHook(nullptr);
    _recorder.Close();
    _sdlInput.CloseControllers();
    if (_signalsSet) {
        Process::RestoreStopHandlers();
        _signalsSet = false;
    }
    if (!_throwAwayDataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_throwAwayDataDir, ec);
        _throwAwayDataDir.clear();
        Application::ResetPersistentDataPath();
    }
    AudioDevice::SetDisabled(_wasMuted);
    _offscreen.reset();
    _windowRender.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    _renderer = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    Fonts::Reset();
    if (TTF_WasInit()) TTF_Quit();
    if (_sdlReady) SDL_Quit();
    _sdlReady = false;
}

int Runner::Start(const std::string& firstScene) {
    // Stopped from outside at any moment, a run still ends the way it always does: end hooks, closed
    // trace. The program installs the handlers first thing; a run started in-process does it here.
    if (Process::InstallStopHandlers()) {
        Process::ClearStopSignal();
        _signalsSet = true;
    }
    if (_o.headless) {
        // No device of any kind, even when the environment names one.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Application::SetHeadless(true);
        Application::SetDrawing(!_o.screenshots.empty());
    }
    Screen::SetSize(_o.width, _o.height);
    if (_o.safeArea) Screen::SetSafeArea(*_o.safeArea);
    // A headless run is a test or a tool: it keeps its files in a folder of its own that goes with it,
    // unless it was given one. Only a played window touches the player's save.
    if (!_o.dataDir.empty())
        Application::SetPersistentDataPath(_o.dataDir);
    else if (_o.headless && !Application::persistentDataPathSet() && !UseThrowAwayDataFolder())
        return Fail(1, std::string("cannot make a data folder for the run: ") + std::strerror(errno));
    if (Application::persistentDataPath().empty()) return Fail(1, Application::persistentDataPathError());
    if (const std::string why = OutputInDataFolder(); !why.empty()) return Fail(2, why);
    if (_o.lang == "en") Application::SetSystemLanguage(SystemLanguage::English);
    if (_o.lang == "ja") Application::SetSystemLanguage(SystemLanguage::Japanese);
    if (_o.mute) AudioDevice::SetDisabled(true);  // no device is opened at all
    // A played window deals new boards every run; headless runs stay repeatable without --seed (seed 1).
    // The seed goes into the trace, so any run can be replayed with --seed.
    if (_o.seed)
        Random::InitState(*_o.seed);
    else if (!_o.headless)
        Random::InitState(std::random_device{}());
    else
        Random::InitState(1);
    // Every copy has its settings.json; without it the files are not where this copy looks.
    if (Assets::Find("settings.json").empty())
        return Fail(1, "cannot find the game's files; looked in " + Assets::Explain());
    // The script is read before any output is opened, so a bad one leaves every file as it was.
    if (!_o.inputFile.empty()) {
        std::vector<ScriptedEvent> events;
        std::string error;
        if (!ScriptedInput::Load(_o.inputFile, events, error)) return Fail(2, error);
        _script = std::make_unique<ScriptedInput>(std::move(events));
    }
    if (!_o.traceFile.empty() && !Trace::Open(_o.traceFile))
        return Fail(2, "cannot write the trace file " + _o.traceFile + ": " + Trace::error());
    if (Trace::enabled()) {
        // Which build ran, and from where it took its files (an installed copy must use its own), named
        // from the program's folder so that the trace does not depend on where the copy lies.
        std::string settings = Assets::Find("settings.json");
        Trace::Write("run", {{"version", Application::version()},
                             {"assets", settings.empty()
                                            ? std::string()
                                            : Assets::FromProgram(settings.substr(0, settings.rfind('/')))},
                             {"headless", _o.headless},
                             {"seed", Random::seed()}});
    }
    if (!_o.recordFile.empty()) {
        if (!_recorder.Open(_o.recordFile))
            return Fail(2, "cannot write the recording " + _o.recordFile + ": " + _recorder.error());
        _recording = true;
    }
    if (!SceneManager::IsRegistered(firstScene)) return Fail(2, "unknown scene '" + firstScene + "'");
    if (!_o.headless && !OpenWindow()) return Fail(1, std::string("cannot open a window: ") + SDL_GetError());
    // Without a font every screen would be drawn without its text.
    // (A signal during the search ends the run at its first frame instead.)
    if ((_window || !_o.screenshots.empty()) && !Fonts::AnyUsable() && Process::stopSignal() == 0)
        return Fail(1,
                    std::string("no usable font: looked for ") + Fonts::LookedFor() + Fonts::SearchFailure());

    if (_window) Input::AddSource(&_sdlInput);
    if (_script) Input::AddSource(_script.get());
    // Sources given before the run stay registered, so a later run in the same process (tests) has them too.
    for (IInputSource* s : H().sources) Input::AddSource(s);
    if (_recording) Input::AddSource(&_recorder);
    // Running from here: a source a start hook adds is this run's only, never kept for a later run that
    // would outlive it.
    H().running = true;
    H().last = _recording ? &_recorder : nullptr;
    SceneManager::LoadScene(firstScene);
    for (auto& hook : H().start) hook();
    Engine::SetRenderHook([this] { RenderHook(); });

    _frameStart = Now();
    return -1;
}

bool Runner::Frame() {
    if (Process::stopSignal() != 0) return false;  // stopped before the first frame
    double delta = 1.0 / 60.0;
    if (_window) {
        const Pump pump = PumpEvents();
        if (pump == Pump::Quit) return false;
        if (pump == Pump::Suspended) return true;
        double now = Now();
        if (!_o.fixedStep) delta = now - _frameStart;
        _frameStart = now;
        if (_resumedAfter >= 0.0) {
            if (Trace::enabled())
                Trace::Write("window",
                             {{"state", "resumed"}, {"suspended", _resumedAfter}, {"delta", delta}});
            _resumedAfter = -1.0;
        }
    } else if (Application::drawing()) {
        _frameStart = Now();
    }
    RunSteps(delta);
    ++_frames;
    if (_o.frames > 0 && _frames >= _o.frames) return false;
    if (ScriptDone()) return false;
    if (Application::quitRequested()) return false;
    if (Process::stopSignal() != 0) return false;
    if (!OutputFailure().empty() && !PlayOnWithoutOutput()) return false;
    if (_window) {
        Trace::Flush();
        if (!Host::browserPaced()) Pace(_frameStart);
    }
    return true;
}

void Runner::RunSteps(double delta) {
    // Headless runs and --fixed-step advance one step a frame; a window runs the whole steps its frame's
    // real time holds. Only the last step of a frame is drawn.
    if (!_window || _o.fixedStep) {
        Engine::Frame(static_cast<float>(StepClock::Step));
        return;
    }
    const int steps = _stepClock.Advance(delta);
    if (steps == 0) {
        Engine::RenderOnly();
        return;
    }
    for (int i = 0; i < steps; ++i) {
        Engine::SetRenderSkipped(i + 1 < steps);
        Engine::Frame(static_cast<float>(StepClock::Step));
    }
    Engine::SetRenderSkipped(false);
}

bool Runner::ScriptDone() {
    // Twenty minutes of play after the last scripted event: longer than any round can last.
    constexpr int Cap = 60 * 60 * 20;
    if (!_script || !_o.headless || _o.frames > 0 || !_script->finished()) return false;
    ++_framesAfterScript;
    return Application::resting() || _framesAfterScript > Cap;
}

int Runner::Finish() {
    const int frames = _frames;
    for (const auto& shot : _o.screenshots)
        if (shot.frame > frames) {
            std::fprintf(stderr,
                         "loopburst: output lost: screenshot %s not written: the run ended at frame %d\n",
                         shot.file.c_str(), frames);
            _screenshotFailed = true;
        }
    H().running = false;
    H().last = nullptr;
    for (auto& hook : H().end) hook(frames);
    Engine::SetRenderHook(nullptr);
    Engine::Reset();  // scenes go down (disable and destroy hooks) while every device is still open
    std::string failure = OutputFailure();
    const bool traceClosed = Trace::Close();
    const bool recordClosed = !_recording || _recorder.Close();
    if (failure.empty() && !traceClosed) failure = Trace::error();
    if (failure.empty() && !recordClosed) failure = _recorder.error();
    if (!failure.empty()) return Fail(1, "output lost: " + failure);
    if (const int signal = Process::stopSignal(); signal != 0) {
        std::fprintf(stderr, "loopburst: stopped by %s after %d frames\n", Process::SignalName(signal),
                     frames);
        return 128 + signal;
    }
    return _screenshotFailed ? 1 : 0;
}
}  // namespace

void AppRunner::AddStartHook(std::function<void()> hook) { H().start.push_back(std::move(hook)); }
void AppRunner::AddInputSource(IInputSource* source) {
    if (!H().running) {
        if (std::find(H().sources.begin(), H().sources.end(), source) == H().sources.end())
            H().sources.push_back(source);
        return;
    }
    if (H().last) Input::RemoveSource(H().last);
    Input::AddSource(source);
    if (H().last) Input::AddSource(H().last);
}
void AppRunner::AddEndHook(std::function<void(int)> hook) { H().end.push_back(std::move(hook)); }

int AppRunner::Run(const ProgramOptions& options, const std::string& firstScene) {
    auto runner = std::make_shared<Runner>(options);
    if (int failed = runner->Start(firstScene); failed >= 0) return failed;
    return Host::RunFrames([runner] { return runner->Frame(); }, [runner] { return runner->Finish(); });
}

double AppRunner::lastUpdateSeconds() { return g_updateSeconds; }
double AppRunner::lastRenderSeconds() { return g_renderSeconds; }
