#pragma once
// The records view of the title scene, behind the Ranking button: the ten best rounds (score, date, best
// combo, bombs), the rounds played and their total score, read from the local records when the view
// opens, and a Back button that returns to the menu. The back key acts as Back.
#include <array>
#include <cstdint>

#include "game/RecordBook.h"
#include "services/ButtonView.h"

class Button;
class Image;
class Text;
class Transform;

struct RecordsViewTypes {
    enum class Tag : int32_t { ButtonBack = 0 };
    struct Row {
        Image* band = nullptr;  // the faint stripe behind every other row, shown with its round
        Text* rank = nullptr;
        Text* score = nullptr;
        Text* date = nullptr;
        Text* combo = nullptr;
        Text* bombs = nullptr;
    };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
    };
    struct Parts {
        Button* buttonBack = nullptr;
        std::array<Row, RecordBook::MaxBest> rows{};
        Text* textEmpty = nullptr;
        Text* textPlayed = nullptr;
        Text* textTotal = nullptr;
    };
};

class RecordsView final : public ButtonView<RecordsView, RecordsViewTypes> {
public:
    static constexpr const char* ElementName = "Records";
    static constexpr const char* ElementCategory = "Scene-Title";

    static constexpr Tag BackTag = Tag::ButtonBack;
    // Fills the rows and counters from the records (done on every show).
    void Refresh();

protected:
    void OnShow() override;

private:
    friend ButtonView;
    auto Controls() const { return std::array{Control{_parts.buttonBack, Tag::ButtonBack}}; }
    static constexpr std::array Actions{&IListener::OnButtonClickBack};
    // One action for every button tag, in tag order: a missed one would leave a button doing nothing.
    static_assert(Actions.size() == static_cast<size_t>(Tag::ButtonBack) + 1);
};
