#pragma once
// The title scene's online views: the question before going online, the name field and the ranking
// screen, each laid out as the other views of the title are (a backdrop and a card).
class ConsentView;
class NameEntryView;
class RankingView;
class Transform;

class OnlineViewsSetup {
public:
    static ConsentView* CreateConsent(Transform* canvas);
    static NameEntryView* CreateNameEntry(Transform* canvas);
    static RankingView* CreateRanking(Transform* canvas);
};
