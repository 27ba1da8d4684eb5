#pragma once
// A push button: a press that starts on it and is released over it is a click, reported to every
// click handler in the order they were added. Dragging off and back on before releasing still clicks;
// releasing elsewhere, or after the button stopped being interactable, does not.
#include <functional>
#include <vector>

#include "platform/ui/Selectable.h"

class Button : public Selectable {
public:
    void AddOnClick(std::function<void()> handler) { _onClick.push_back(std::move(handler)); }
    void RemoveAllOnClick() { _onClick.clear(); }
    // Reports a click as if the pointer had made it (no interactable check, like invoking the event).
    void InvokeClick();

protected:
    void OnPointerUp(Vector2 screen, bool click) override;

private:
    std::vector<std::function<void()>> _onClick;
};
