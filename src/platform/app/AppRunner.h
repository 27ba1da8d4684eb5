#pragma once
// Runs the program: a window (or nothing, headless), the frame loop, rendering, screenshots, scripted and
// recorded input. Game code plugs in through the hooks below, registered before Run (for example from
// RegisterScenes):
//
//   AppRunner::AddStartHook(fn)     fn() runs once after the first scene is loaded (its Awake hooks ran)
//                                   and before the first frame;
//   AppRunner::AddInputSource(src)  stacks `src` (the bot) after the window's and the script's input and
//                                   before the recorder, so a recording holds what the game saw; callable
//                                   at any time; one given before Run stays for every later Run of the
//                                   process, one given during a run (a start hook too) only for that run;
//                                   the caller keeps `src` alive (or removes it with Input::RemoveSource),
//                                   in a web page beyond Run's return;
//   AppRunner::AddEndHook(fn)       fn(frames) runs once after the last frame, before the scenes are torn
//                                   down and the trace is closed.
//
// In a web page Run returns 0 as soon as the first frame is scheduled: the browser drives the frames from
// then on (platform/app/Host.h), and the end hooks run when the run ends.
//
// Exit codes: 0 normal end (frame limit, window closed, Application::Quit), 1 when the program cannot run
// (no display, no font, no data folder) or the trace, recording or a screenshot could not be written, 2
// when a file named on the command line is unusable, 128+N when SIGINT or SIGTERM (N) stopped a headless run.
#include <functional>
#include <string>

#include "platform/io/ProgramOptions.h"

class IInputSource;

class AppRunner {
public:
    static void AddStartHook(std::function<void()> hook);
    static void AddInputSource(IInputSource* source);
    static void AddEndHook(std::function<void(int frames)> hook);

    static int Run(const ProgramOptions& options, const std::string& firstScene);

    // Wall time of the last frame's game logic and of its drawing, in seconds (debug overlay).
    static double lastUpdateSeconds();
    static double lastRenderSeconds();
};
