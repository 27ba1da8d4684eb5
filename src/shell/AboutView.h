#pragma once
// The about view of the title scene: the version line and two web links (the launcher page and the
// privacy policy), and a Back button that returns to the menu. The back key acts as Back.
#include <array>
#include <cstdint>
#include <string>

#include "services/ButtonView.h"

class Text;
class Transform;

struct AboutViewTypes {
    enum class Tag : int32_t { ButtonBack = 0, ButtonLink = 1, ButtonPolicy = 2 };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
        virtual void OnButtonClickLink() = 0;
        virtual void OnButtonClickPolicy() = 0;
    };
    struct Parts {
        Button* buttonBack = nullptr;
        Button* buttonLink = nullptr;
        Button* buttonPolicy = nullptr;
        Text* textVersion = nullptr;
    };
};

class AboutView final : public ButtonView<AboutView, AboutViewTypes> {
public:
    static constexpr const char* ElementName = "About";
    static constexpr const char* ElementCategory = "Scene-Title";

    static constexpr Tag BackTag = Tag::ButtonBack;

    // "ver " and the application's version, as the view shows it.
    static std::string VersionText();

protected:
    void Awake() override;

private:
    friend ButtonView;
    // The policy button keeps the state the scene gave it; only Back and Link follow the view.
    auto Controls() const {
        return std::array{Control{_parts.buttonBack, Tag::ButtonBack},
                          Control{_parts.buttonLink, Tag::ButtonLink},
                          Control{_parts.buttonPolicy, Tag::ButtonPolicy, false}};
    }
    void OnButtonClick(Tag tag);
};
