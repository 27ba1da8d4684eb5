#pragma once
// The about view of the title scene: the version line and two web links (the launcher page and the
// privacy policy), and a Back button that returns to the menu. The back key acts as Back.
#include <array>
#include <cstdint>
#include <string>

#include "services/ButtonView.h"

class Text;
class Transform;

class AboutView final : public ButtonView<AboutView> {
public:
    enum class Tag : int32_t { ButtonBack = 0, ButtonLink = 1, ButtonPolicy = 2 };

    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
        virtual void OnButtonClickLink() = 0;
        virtual void OnButtonClickPolicy() = 0;
    };

    static constexpr const char* ElementName = "About";
    static constexpr const char* ElementCategory = "Scene-Title";

    struct Parts {
        Button* buttonBack = nullptr;
        Button* buttonLink = nullptr;
        Button* buttonPolicy = nullptr;
        Text* textVersion = nullptr;
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    const Parts& parts() const { return _parts; }

    void Initialize(IListener* listener) { _listener = listener; }
    static constexpr Tag BackTag = Tag::ButtonBack;

    AboutView() : ButtonView(ElementName, ElementCategory) {}

    // "ver " and the application's version, as the view shows it.
    static std::string VersionText();

protected:
    void Awake() override;

private:
    friend class ButtonView<AboutView>;
    // The policy button keeps the state the scene gave it; only Back and Link follow the view.
    auto Controls() const {
        return std::array{Control{_parts.buttonBack, Tag::ButtonBack},
                          Control{_parts.buttonLink, Tag::ButtonLink},
                          Control{_parts.buttonPolicy, Tag::ButtonPolicy, false}};
    }
    void OnButtonClick(Tag tag);

    Parts _parts;
    IListener* _listener = nullptr;
};
