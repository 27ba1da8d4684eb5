#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/app/Screen.h"
#include "platform/input/TextInput.h"
#include "platform/render/Letterbox.h"

// The page's field is a real <input> laid over the canvas where the game draws its box, so a phone's
// keyboard comes up and its own editing works. Its keys stop at the element: the game's keyboard
// handler never sees them, so Backspace erases instead of going back.
namespace {
bool g_active = false;
bool g_submitted = false;
}  // namespace

namespace {
// The field's box in CSS pixels from the page's top-left corner, for a rectangle of the game's screen.
void CssBox(Rect r, float box[4]) {
    int bufferW = 0, bufferH = 0;
    emscripten_get_canvas_element_size("#canvas", &bufferW, &bufferH);
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    box[0] = box[1] = box[2] = box[3] = 0.0f;
    if (bufferW <= 0 || bufferH <= 0 || cssW <= 0.0 || cssH <= 0.0) return;
    const Letterbox lb = Letterbox::Fit(Screen::width(), Screen::height(), bufferW, bufferH);
    const float toX = static_cast<float>(cssW) / static_cast<float>(bufferW);
    const float toY = static_cast<float>(cssH) / static_cast<float>(bufferH);
    box[0] = (lb.x + r.x * lb.scale) * toX;
    box[1] = (lb.y + (static_cast<float>(Screen::height()) - r.y - r.height) * lb.scale) * toY;
    box[2] = r.width * lb.scale * toX;
    box[3] = r.height * lb.scale * toY;
}
}  // namespace

void TextInput::Begin(const std::string& initial, std::size_t maxChars, Rect r) {
    g_active = true;
    g_submitted = false;
    EM_ASM(
        {
            var field = document.getElementById("lb-text");
            if (!field) {
                field = document.createElement("input");
                field.id = "lb-text";
                field.type = "text";
                field.autocomplete = "off";
                field.spellcheck = false;
                field.setAttribute("enterkeyhint", "done");
                field.setAttribute("aria-label", "name");
                var stop = function(e) {
                    e.stopPropagation();
                    if (e.type == "keydown" && e.key == "Enter") {
                        Module.lbTextSubmitted = true;
                        e.preventDefault();
                    }
                };
                field.addEventListener("keydown", stop);
                field.addEventListener("keyup", stop);
                field.addEventListener("keypress", stop);
                document.body.appendChild(field);
            }
            var s = field.style;
            s.position = "fixed";
            s.boxSizing = "border-box";
            s.textAlign = "center";
            s.border = "2px solid #ffc37a";
            s.borderRadius = "12px";
            s.background = "#1b2040";
            s.color = "#ffffff";
            s.zIndex = 10;
            s.display = "block";
            field.maxLength = $1;
            field.value = UTF8ToString($0);
            Module.lbTextSubmitted = false;
        },
        initial.c_str(), static_cast<int>(maxChars));
    Place(r);
    EM_ASM({
        var field = document.getElementById("lb-text");
        if (field) field.focus();
    });
}

void TextInput::Place(Rect r) {
    if (!g_active) return;
    float box[4];
    CssBox(r, box);
    EM_ASM(
        {
            var field = document.getElementById("lb-text");
            var canvas = document.getElementById("canvas");
            if (!field) return;
            var at = canvas ? canvas.getBoundingClientRect() : ({left : 0, top : 0});
            var s = field.style;
            s.left = (at.left + $0) + "px";
            s.top = (at.top + $1) + "px";
            s.width = $2 + "px";
            s.height = $3 + "px";
            s.fontSize = Math.max(16, $3 * 0.5) + "px";  // 16 px or more: a phone does not zoom in
        },
        box[0], box[1], box[2], box[3]);
}

void TextInput::End() {
    g_active = false;
    EM_ASM({
        var field = document.getElementById("lb-text");
        if (field) {
            field.blur();
            field.style.display = "none";
        }
    });
}

bool TextInput::active() { return g_active; }

std::string TextInput::text() {
    if (!g_active) return "";
    char buffer[256] = {};
    EM_ASM(
        {
            var field = document.getElementById("lb-text");
            stringToUTF8(field ? field.value : "", $0, $1);
        },
        buffer, sizeof buffer);
    std::string t = buffer;
    std::string clean;
    for (unsigned char c : t)
        if (c >= 0x20 && c != 0x7F) clean += static_cast<char>(c);
    return clean;
}

bool TextInput::TakeSubmitted() {
    if (!g_active) return false;
    const int s = EM_ASM_INT({
        var s = Module.lbTextSubmitted ? 1 : 0;
        Module.lbTextSubmitted = false;
        return s;
    });
    return s != 0 || std::exchange(g_submitted, false);
}

void TextInput::Insert(const std::string& utf8) {
    if (!g_active) return;
    EM_ASM(
        {
            var field = document.getElementById("lb-text");
            if (field) field.value = (field.value + UTF8ToString($0)).slice(0, field.maxLength);
        },
        utf8.c_str());
}

void TextInput::Erase() {
    EM_ASM({
        var field = document.getElementById("lb-text");
        if (field) field.value = field.value.slice(0, -1);
    });
}

void TextInput::Submit() { g_submitted = true; }

std::size_t TextInput::CountChars(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
