#pragma once
// The records view of the title scene, behind the Ranking button: the ten best rounds (score, date, best
// combo, bombs), the rounds played and their total score, read from the local records when the view
// opens, and a Back button that returns to the menu. The back key acts as Back.
#include <array>
#include <cstdint>

#include "game/RecordBook.h"
#include "services/ViewBehaviour.h"

class Button;
class Text;
class Transform;

class RecordsView final : public ViewBehaviour {
public:
    enum class Tag : int32_t { ButtonBack = 0 };

    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
    };

    static constexpr const char* ElementName = "Records";
    static constexpr const char* ElementCategory = "Scene-Title";

    struct Row {
        Text* rank = nullptr;
        Text* score = nullptr;
        Text* date = nullptr;
        Text* combo = nullptr;
        Text* bombs = nullptr;
    };
    struct Parts {
        Button* buttonBack = nullptr;
        std::array<Row, RecordBook::MaxBest> rows{};
        Text* textEmpty = nullptr;
        Text* textPlayed = nullptr;
        Text* textTotal = nullptr;
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    const Parts& parts() const { return _parts; }

    void Initialize(IListener* listener) { _listener = listener; }
    bool OnBackButtonPressed() override;
    // Fills the rows and counters from the records (done on every show).
    void Refresh();

protected:
    void Awake() override;
    void OnShow() override;
    void OnHide() override;

private:
    void OnButtonClick(Tag tag);

    Parts _parts;
    IListener* _listener = nullptr;
};
