#pragma once
// A showcase of the interface parts on the 750 x 1334 design: buttons (with their pressed and disabled
// looks), a slider with its read-out, Latin and Japanese texts, a view shown and hidden with its
// animation (Backspace closes it), the screen fade, and the ads stand-in's banner, medium rectangle and
// full-screen ad. Opened with --scene UIDemo; the start-up scene brings the managers and drives them.
class Scene;

class UIDemoScene {
public:
    static constexpr const char* Name = "UIDemo";
    static constexpr const char* ElementCategory = "UIDemo";
    static constexpr const char* PanelElementName = "Panel";
    static void Setup(Scene& scene);
};
