#pragma once
// Shows and hides the UI elements (UIElement panels) by element name and category, e.g. the element
// "Pause" of category "Scene-Game". An element registers when it is created and leaves when destroyed;
// a newer element under the same name replaces the older one (a reloaded scene builds its own).
// Show and Hide return false when no live element has that name.
#include <string_view>

class UIElement;

class UIElementManager {
public:
    static bool Show(std::string_view elementName, std::string_view category, bool immediate = false);
    static bool Hide(std::string_view elementName, std::string_view category, bool immediate = false);
    static bool IsShown(std::string_view elementName, std::string_view category);
    static UIElement* Find(std::string_view elementName, std::string_view category);

    static void Register(UIElement* element);
    static void Unregister(UIElement* element);
};
