#include "platform/ui/Button.h"

#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"

void Button::InvokeClick() {
    if (Trace::enabled()) Trace::Write("ui_click", {{"object", gameObject()->name()}});
    // Index loop: a handler may add handlers; copies keep the running one alive if it clears the list.
    for (size_t i = 0; i < _onClick.size(); ++i) {
        auto handler = _onClick[i];
        if (handler) handler();
    }
}

void Button::OnPointerUp(Vector2, bool click) {
    if (click) InvokeClick();
}
