// What the page's window.LoopBurst asks of the running game (web/page.js): the frame number, where a
// control is on the page (so a test or tool can tap it like a player), and bare frames to time the
// game's frames against on the same canvas; and what the page tells it: the screen measured again, the
// phone's back button, a pause while the phone is turned, files that arrived after the start.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/app/Application.h"
#include "platform/app/BackRequest.h"
#include "platform/app/Screen.h"
#include "platform/io/Assets.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/Letterbox.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int lb_web_frame() { return Time::frameCount(); }

// The rectangle of the first active object called `name` that has a layout rectangle, in CSS pixels
// from the page's top-left corner, as x, y, width, height in `out`; 0 when there is none.
EMSCRIPTEN_KEEPALIVE int lb_web_rect(const char* name, float* out) {
    int bufferW = 0, bufferH = 0;
    if (emscripten_get_canvas_element_size("#canvas", &bufferW, &bufferH) != EMSCRIPTEN_RESULT_SUCCESS)
        return 0;
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    if (bufferW <= 0 || bufferH <= 0 || cssW <= 0.0 || cssH <= 0.0) return 0;
    const Letterbox box = Letterbox::Fit(Screen::width(), Screen::height(), bufferW, bufferH);
    const float toCssX = static_cast<float>(cssW) / static_cast<float>(bufferW);
    const float toCssY = static_cast<float>(cssH) / static_cast<float>(bufferH);
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (const auto& o : SceneManager::SceneAt(s)->objects()) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy() || o->name() != name) continue;
            const auto* rt = o->GetComponent<RectTransform>();
            if (!rt) continue;
            const Rect r = rt->GetScreenRect();  // game pixels, origin bottom-left
            out[0] = (box.x + r.x * box.scale) * toCssX;
            out[1] = (box.y + (static_cast<float>(Screen::height()) - r.y - r.height) * box.scale) * toCssY;
            out[2] = r.width * box.scale * toCssX;
            out[3] = r.height * box.scale * toCssY;
            return 1;
        }
    return 0;
}

// One bare frame on the game's canvas: a clear to black and a present, the least a frame can cost. The
// page times these against the game's own frames (window.LoopBurst.benchFrames).
EMSCRIPTEN_KEEPALIVE int lb_web_bare_frame() {
    SDL_Window* window = SDL_GetWindowFromID(1);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    if (!renderer) return 0;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return 1;
}

// Holds the game's frames (1) or lets them run again (0), for the bare frames in between.
EMSCRIPTEN_KEEPALIVE void lb_web_hold_frames(int hold) {
    if (hold)
        emscripten_pause_main_loop();
    else
        emscripten_resume_main_loop();
}

// The screen measured again (a turn, a resized window): w x h device pixels, with the safe area at x, y
// (from the bottom-left) of sw x sh, or none when sw is 0. The next frame lays itself out for it.
EMSCRIPTEN_KEEPALIVE void lb_web_screen(int w, int h, int x, int y, int sw, int sh) {
    if (w < 16 || h < 16) return;
    Screen::SetSize(w, h);
    if (sw > 0 && sh > 0 && x >= 0 && y >= 0 && x + sw <= w && y + sh <= h)
        Screen::SetSafeArea(Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(sw),
                                 static_cast<float>(sh)});
    else
        Screen::ClearSafeArea();
}

// The phone's back button: 1 when the game takes it as its back key (in the next frame), 0 when the
// page should let the browser go back.
EMSCRIPTEN_KEEPALIVE int lb_web_back() { return BackRequest::Offer() ? 1 : 0; }

// The page is out of play for a moment (the phone turned to landscape): a round pauses as it does when
// the window loses its focus.
EMSCRIPTEN_KEEPALIVE void lb_web_pause() {
    Application::SetFocus(false);
    Application::SetFocus(true);
}

// Whether a scene of that name is loaded ("Title" once the logo is over).
EMSCRIPTEN_KEEPALIVE int lb_web_has_scene(const char* name) {
    return name && SceneManager::GetSceneByName(name) ? 1 : 0;
}

// The language the game speaks: "ja" or "en" (every other language is shown in English).
EMSCRIPTEN_KEEPALIVE const char* lb_web_language() {
    return Application::systemLanguage() == SystemLanguage::Japanese ? "ja" : "en";
}

// Files were written into the game's asset folders after the start (the music).
EMSCRIPTEN_KEEPALIVE void lb_web_assets_arrived() { Assets::NoteArrivals(); }
}
