#include "shell/RankingView.h"

#include "game/RecordBook.h"
#include "online/OnlineApi.h"
#include "online/OnlineService.h"
#include "platform/io/Trace.h"
#include "platform/net/HttpClient.h"
#include "platform/objects/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "services/TextTable.h"

namespace {
void Set(Text* t, const std::string& s) {
    if (t) t->SetText(s);
}
void SetShown(Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
}  // namespace

std::string RankingView::BoardId(Board board, int64_t nowMs) {
    switch (board) {
        case Board::Today:
            return OnlineApi::DailyBoardAt(nowMs);
        case Board::Week:
            return OnlineApi::WeeklyBoardAt(nowMs);
        case Board::All:
            return "all";
        case Board::Mine:
            break;
    }
    return "";
}

std::string RankingView::DisplayName(const BoardRow& row) {
    if (!row.name.empty()) return row.name;
    const std::string tail = row.player.size() > 4 ? row.player.substr(row.player.size() - 4) : row.player;
    return "Player " + tail;
}

void RankingView::OnShow() {
    ButtonView::OnShow();
    Select(_board);
}

void RankingView::OnHide() {
    CancelRequests();
    ButtonView::OnHide();
}

void RankingView::OnDestroy() { CancelRequests(); }

void RankingView::CancelRequests() {
    ++_generation;
    HttpClient::Cancel(_topRequest);
    HttpClient::Cancel(_aroundRequest);
    _topRequest = _aroundRequest = 0;
    _loadingMore = false;
}

void RankingView::OnButtonClick(Tag tag) {
    const auto t = static_cast<int32_t>(tag);
    if (!_listener) return;
    if (t >= static_cast<int32_t>(Tag::TabToday) && t <= static_cast<int32_t>(Tag::TabMine)) {
        Select(static_cast<Board>(t));
    } else if (tag == Tag::ButtonPrev) {
        if (_page > 0) --_page;
        Fill();
    } else if (tag == Tag::ButtonNext) {
        if ((_page + 1) * RowsPerPage < static_cast<int>(_rows.size())) {
            ++_page;
            Fill();
        } else if (!_next.empty()) {
            LoadMore();
        }
    } else if (tag == Tag::ButtonBack) {
        _listener->OnButtonClickBack();
    } else if (t >= static_cast<int32_t>(Tag::ButtonWatch)) {
        const int i = t - static_cast<int32_t>(Tag::ButtonWatch);
        const BoardRow* row = nullptr;
        if (i < RowsPerPage) {
            const size_t at = static_cast<size_t>(_page * RowsPerPage + i);
            if (at < _rows.size()) row = &_rows[at];
        } else if (static_cast<size_t>(i - RowsPerPage) < _ownRows.size()) {
            row = &_ownRows[static_cast<size_t>(i - RowsPerPage)];
        }
        if (!row) return;
        _listener->OnButtonClickWatch(_board == Board::Mine ? 0 : row->round);
    } else {
        return;
    }
    PlayDecide();
}

void RankingView::Select(Board board) {
    CancelRequests();
    _board = board;
    _page = 0;
    _rows.clear();
    _ownRows.clear();
    _next.clear();
    // The chosen tab reads as pressed: the others keep their usual face.
    for (int i = 0; i < 4; ++i)
        if (Button* tab = _parts.tabs[static_cast<size_t>(i)])
            if (auto* face = tab->gameObject()->GetComponent<Image>())
                face->color = i == static_cast<int>(board) ? UIStyle::Primary : UIStyle::Secondary;
    if (board == Board::Mine) {
        LoadMine();
        return;
    }
    Load();
}

void RankingView::LoadMine() {
    const RecordBook& book = RecordBook::Instance();
    for (int i = 0; i < book.Count(); ++i) {
        const RoundRecord& r = book.Best(i);
        _rows.push_back(BoardRow{i + 1, "", RecordBook::FormatDate(r.date), r.score, 0});
    }
    _state = _rows.empty() ? State::Empty : State::Shown;
    Fill();
}

void RankingView::Load() {
    OnlineService* online = OnlineService::Instance();
    if (!online || !online->IsEnabled()) {
        _state = State::Off;
        Fill();
        return;
    }
    if (online->GetStatus() == OnlineService::Status::Offline) {
        _state = State::Offline;
        Fill();
        return;
    }
    _state = State::Loading;
    Fill();
    const std::string board = BoardId(_board, online->NowMs());
    const int generation = _generation;
    _topRequest = online->FetchTop(board, TopLimit, "", [this, generation](std::optional<BoardPage> page) {
        if (generation != _generation) return;
        _topRequest = 0;
        if (!page) {
            OnlineService* o = OnlineService::Instance();
            _state = o && o->GetStatus() == OnlineService::Status::Offline ? State::Offline : State::Error;
        } else {
            _rows = std::move(page->rows);
            _next = _rows.size() >= static_cast<size_t>(TopLimit) ? page->next : "";
            _state = _rows.empty() ? State::Empty : State::Shown;
        }
        Fill();
    });
    _aroundRequest = online->FetchAroundMe(board, [this, generation](std::optional<BoardPage> page) {
        if (generation != _generation) return;
        _aroundRequest = 0;
        if (page) _ownRows = std::move(page->rows);
        if (_ownRows.size() > static_cast<size_t>(OwnRows)) _ownRows.resize(static_cast<size_t>(OwnRows));
        Fill();
    });
}

void RankingView::LoadMore() {
    OnlineService* online = OnlineService::Instance();
    if (!online || _loadingMore || _next.empty()) return;
    _loadingMore = true;
    const int generation = _generation;
    _topRequest = online->FetchTop(BoardId(_board, online->NowMs()), TopLimit, _next,
                                   [this, generation](std::optional<BoardPage> page) {
                                       if (generation != _generation) return;
                                       _topRequest = 0;
                                       _loadingMore = false;
                                       if (!page) return;
                                       for (BoardRow& r : page->rows) _rows.push_back(std::move(r));
                                       _next = page->rows.empty() ? "" : page->next;
                                       if ((_page + 1) * RowsPerPage < static_cast<int>(_rows.size()))
                                           ++_page;
                                       Fill();
                                   });
}

void RankingView::FillRow(const Row& row, const BoardRow* data, bool watchable) {
    SetShown(row.band, data != nullptr);
    if (!data) {
        for (Text* t : {row.rank, row.name, row.score}) Set(t, "");
        SetShown(row.watch, false);
        return;
    }
    Set(row.rank, std::to_string(data->rank));
    Set(row.name, DisplayName(*data));  // Mine holds the date where a name goes
    Set(row.score, std::to_string(data->score));
    SetShown(row.watch, watchable);
    if (row.watch) UISafeControl::SetButtonEnable(row.watch, watchable && IsVisible());
}

namespace {
const char* StateName(RankingView::State s) {
    switch (s) {
        case RankingView::State::Loading:
            return "loading";
        case RankingView::State::Shown:
            return "shown";
        case RankingView::State::Empty:
            return "empty";
        case RankingView::State::Offline:
            return "offline";
        case RankingView::State::Error:
            return "error";
        case RankingView::State::Off:
            return "off";
    }
    return "";
}
}  // namespace

void RankingView::Fill() {
    if (Trace::enabled())
        Trace::Write("ranking", {{"board", static_cast<int>(_board)},
                                 {"state", StateName(_state)},
                                 {"page", _page},
                                 {"rows", _rows.size()},
                                 {"own", _ownRows.size()}});
    const bool mine = _board == Board::Mine;
    OnlineService* online = OnlineService::Instance();
    const std::string me = online ? online->GetAccount().GetPlayer() : "";
    for (int i = 0; i < RowsPerPage; ++i) {
        const size_t at = static_cast<size_t>(_page * RowsPerPage + i);
        const BoardRow* data = _state == State::Shown && at < _rows.size() ? &_rows[at] : nullptr;
        // Online rows with a round can be watched; in Mine the best round is, when it was kept.
        const bool watchable = data && (mine ? at == 0 && RecordBook::HasBestLog() : data->round > 0);
        FillRow(_parts.rows[static_cast<size_t>(i)], data, watchable);
        if (data && _parts.rows[static_cast<size_t>(i)].name)
            _parts.rows[static_cast<size_t>(i)].name->color =
                !me.empty() && data->player == me ? UIStyle::Primary : UIStyle::TextLight;
    }
    const bool own = !mine && _state == State::Shown && !_ownRows.empty();
    SetShown(_parts.textOwn, own);
    for (int i = 0; i < OwnRows; ++i) {
        const size_t at = static_cast<size_t>(i);
        const BoardRow* data = own && at < _ownRows.size() ? &_ownRows[at] : nullptr;
        FillRow(_parts.own[at], data, data && data->round > 0);
        if (data && _parts.own[at].name)
            _parts.own[at].name->color = data->player == me ? UIStyle::Primary : UIStyle::TextLight;
    }
    TextId status = TextId::Count;
    switch (_state) {
        case State::Loading:
            status = TextId::RankingLoading;
            break;
        case State::Empty:
            status = TextId::RankingEmpty;
            break;
        case State::Offline:
            status = TextId::RankingOffline;
            break;
        case State::Error:
            status = TextId::RankingError;
            break;
        case State::Off:
            status = TextId::RankingOff;
            break;
        case State::Shown:
            break;
    }
    SetShown(_parts.textStatus, status != TextId::Count);
    if (status != TextId::Count) Set(_parts.textStatus, TextTable::Get(status));
    const int pages = std::max(1, (static_cast<int>(_rows.size()) + RowsPerPage - 1) / RowsPerPage);
    const bool shown = _state == State::Shown;
    Set(_parts.textPage,
        shown ? std::to_string(_page + 1) + " / " + std::to_string(pages) + (_next.empty() ? "" : "+") : "");
    // The pager shows with rows to page through.
    SetShown(_parts.buttonPrev, shown);
    SetShown(_parts.buttonNext, shown);
    const bool canPrev = shown && _page > 0;
    const bool canNext =
        shown && ((_page + 1) * RowsPerPage < static_cast<int>(_rows.size()) || !_next.empty());
    UISafeControl::SetButtonEnable(_parts.buttonPrev, canPrev && IsVisible());
    UISafeControl::SetButtonEnable(_parts.buttonNext, canNext && IsVisible());
}
