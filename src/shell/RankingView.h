#pragma once
// The ranking screen behind the title's Ranking when a score server is known: tabs for today's, this
// week's and the all-time board and for the local records (Mine); the top 50 read in one go and shown ten
// rows a page (paging on past 50 reads the next rows from the server's cursor); below, the player's own
// row with their neighbours. Loading, offline, errors and boards turned off each show a line of their own.
// Every row with a round can be watched. The back key acts as Back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "online/BoardPage.h"
#include "services/ButtonView.h"

class Image;
class Text;

struct RankingViewTypes {
    static constexpr int RowsPerPage = 10;
    static constexpr int OwnRows = 5;
    enum class Tag : int32_t {
        TabToday = 0,
        TabWeek = 1,
        TabAll = 2,
        TabMine = 3,
        ButtonPrev = 4,
        ButtonNext = 5,
        ButtonBack = 6,
        ButtonWatch = 7,  // + the row on the page, then the own rows after RowsPerPage
    };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
        // A row's Watch: the round of an online board, or (round 0) the local best round.
        virtual void OnButtonClickWatch(int64_t round) = 0;
    };
    struct Row {
        Text* rank = nullptr;
        Text* name = nullptr;
        Text* score = nullptr;
        Button* watch = nullptr;
        Image* band = nullptr;
    };
    struct Parts {
        std::array<Button*, 4> tabs{};
        Button* buttonPrev = nullptr;
        Button* buttonNext = nullptr;
        Button* buttonBack = nullptr;
        Text* textPage = nullptr;
        Text* textStatus = nullptr;
        Text* textOwn = nullptr;
        std::array<Row, RowsPerPage> rows{};
        std::array<Row, OwnRows> own{};
    };
};

class RankingView final : public ButtonView<RankingView, RankingViewTypes> {
public:
    static constexpr const char* ElementName = "Ranking";
    static constexpr const char* ElementCategory = "Scene-Title";
    static constexpr Tag BackTag = Tag::ButtonBack;
    static constexpr int TopLimit = 50;

    enum class Board { Today = 0, Week = 1, All = 2, Mine = 3 };
    enum class State { Loading, Shown, Empty, Offline, Error, Off };

    void Select(Board board);
    Board GetBoard() const { return _board; }
    State GetState() const { return _state; }
    int GetPage() const { return _page; }
    const std::vector<BoardRow>& GetRows() const { return _rows; }
    const std::vector<BoardRow>& GetOwnRows() const { return _ownRows; }
    // The board id a tab reads now ("daily:2027-01-04", "weekly:2027-W01", "all").
    static std::string BoardId(Board board, int64_t nowMs);
    // A row's name as shown: the player's name, or "Player" and the end of their id.
    static std::string DisplayName(const BoardRow& row);

protected:
    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override;

private:
    friend ButtonView;
    auto Controls() const {
        std::array<Control, 7 + RowsPerPage + OwnRows> c{
            Control{_parts.tabs[0], Tag::TabToday}, Control{_parts.tabs[1], Tag::TabWeek},
            Control{_parts.tabs[2], Tag::TabAll}, Control{_parts.tabs[3], Tag::TabMine},
            Control{_parts.buttonPrev, Tag::ButtonPrev, false},
            Control{_parts.buttonNext, Tag::ButtonNext, false}, Control{_parts.buttonBack, Tag::ButtonBack},
            // The watch buttons follow the rows, not the view.
            Control{_parts.rows[0].watch, WatchTag(0), false},
            Control{_parts.rows[1].watch, WatchTag(1), false},
            Control{_parts.rows[2].watch, WatchTag(2), false},
            Control{_parts.rows[3].watch, WatchTag(3), false},
            Control{_parts.rows[4].watch, WatchTag(4), false},
            Control{_parts.rows[5].watch, WatchTag(5), false},
            Control{_parts.rows[6].watch, WatchTag(6), false},
            Control{_parts.rows[7].watch, WatchTag(7), false},
            Control{_parts.rows[8].watch, WatchTag(8), false},
            Control{_parts.rows[9].watch, WatchTag(9), false},
            Control{_parts.own[0].watch, WatchTag(10), false},
            Control{_parts.own[1].watch, WatchTag(11), false},
            Control{_parts.own[2].watch, WatchTag(12), false},
            Control{_parts.own[3].watch, WatchTag(13), false},
            Control{_parts.own[4].watch, WatchTag(14), false}};
        return c;
    }
    static constexpr Tag WatchTag(int i) {
        return static_cast<Tag>(static_cast<int32_t>(Tag::ButtonWatch) + i);
    }
    void OnButtonClick(Tag tag);
    void Load();
    void LoadMore();
    void LoadMine();
    void Fill();
    void FillRow(const Row& row, const BoardRow* data, bool watchable);
    void CancelRequests();

    Board _board = Board::Today;
    State _state = State::Loading;
    int _page = 0;
    std::vector<BoardRow> _rows;
    std::vector<BoardRow> _ownRows;
    std::string _next;
    bool _loadingMore = false;
    uint64_t _topRequest = 0, _aroundRequest = 0;
    int _generation = 0;
};
