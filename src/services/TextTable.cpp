#include "services/TextTable.h"

#include <array>
#include <cstddef>

#include "platform/app/Application.h"

namespace {
// A new text takes an enumerator in TextId and a row at the same position here; adding only one of
// the two stops the build.
struct Entry {
    // Read by the order check alone; Get goes by position.
    TextId id;
    // A "{0}" has to stand in both columns, or Format silently drops the argument in the language
    // that lacks it.
    const char* en;
    const char* ja;
};

// One line per text, in TextId order (checked below). Texts given to us in one language keep those exact
// words; the other column is their counterpart.
constexpr Entry Entries[] = {
    {TextId::GameName, "LoopBurst", "LoopBurst"},
    {TextId::GameNameKana, "ループバースト", "ループバースト"},
    {TextId::Tagline, "slide  ·  match  ·  burst", "ずらして  ·  そろえて  ·  バースト"},
    {TextId::TitleStart, "Start", "スタート"},
    {TextId::TitleOption, "Option", "オプション"},
    {TextId::TitleRanking, "Ranking", "ランキング"},
    {TextId::TitleAbout, "About", "このゲームについて"},
    {TextId::TitleHowToPlay, "?", "?"},
    {TextId::TitleBest, "BEST {0}", "ベスト {0}"},

    {TextId::AboutTitle, "ABOUT", "このゲームについて"},
    {TextId::AboutSummary,
     "Slide a row or a column.\nLine up three of a colour to burst them.\nChain combos for bonus time!",
     "列をずらして、\n同じ色を3つそろえて消そう。\nコンボでボーナスタイム！"},
    {TextId::AboutVersion, "ver {0}", "バージョン {0}"},
    {TextId::AboutWebsite, "Website", "ウェブサイト"},
    {TextId::AboutPolicy, "Privacy Policy", "プライバシーポリシー"},
    {TextId::AboutBack, "Back", "もどる"},

    {TextId::OptionTitle, "OPTION", "オプション"},
    {TextId::OptionBgm, "BGM", "BGM"},
    {TextId::OptionSe, "SE", "SE"},
    {TextId::OptionSymbols, "Colour symbols", "色の記号"},
    {TextId::OptionBack, "Back", "もどる"},

    {TextId::CaptionReady, "Ready", "よーい"},
    {TextId::CaptionGo, "Go!", "スタート！"},
    {TextId::CaptionFinish, "Finish!", "しゅうりょう！"},
    {TextId::HudScore, "SCORE", "スコア"},
    {TextId::HudCombo, "COMBO", "コンボ"},
    {TextId::HudBombs, "{0} bomb", "{0} ボム"},
    {TextId::HudBonusTime, "+{0}", "+{0}"},
    {TextId::HudTimeScale, "x {0}", "x {0}"},

    {TextId::PauseTitle, "PAUSE", "ポーズ"},
    {TextId::PauseResume, "Resume", "つづける"},
    {TextId::PauseRetry, "Retry", "やりなおす"},
    {TextId::PauseOption, "Option", "オプション"},
    {TextId::PauseTitleButton, "Title", "タイトルへ"},

    {TextId::ResultTitle, "RESULT", "リザルト"},
    {TextId::ResultScore, "SCORE", "スコア"},
    {TextId::ResultHighScore, "(High Score {0})", "（ハイスコア {0}）"},
    {TextId::ResultNewRecord, "NEW RECORD!", "新記録！"},
    {TextId::ResultRetry, "Retry", "もう一度"},
    {TextId::ResultTitleButton, "Title", "タイトルへ"},

    {TextId::RecordsTitle, "RECORDS", "きろく"},
    {TextId::RecordsScore, "SCORE", "スコア"},
    {TextId::RecordsDate, "DATE", "日付"},
    {TextId::RecordsCombo, "COMBO", "コンボ"},
    {TextId::RecordsBombs, "BOMBS", "ボム"},
    {TextId::RecordsEmpty, "No rounds played yet", "まだプレイの記録がありません"},
    {TextId::RecordsPlayed, "Rounds played  {0}", "プレイ回数  {0}"},
    {TextId::RecordsTotal, "Total score  {0}", "累計スコア  {0}"},
    {TextId::RecordsBack, "Back", "もどる"},

    {TextId::HowToTitle, "HOW TO PLAY", "あそびかた"},
    {TextId::HowToSlide, "Press a block and drag: its whole row or column slides.",
     "ブロックを押してドラッグすると、列がまるごとスライドします。"},
    {TextId::HowToWrap, "A block pushed over one edge comes back at the other.",
     "はみ出したブロックは反対側から出てきます。"},
    {TextId::HowToGroups, "Let go where three or more of one colour touch: they burst.",
     "同じ色が3つ以上つながる所で離すと消えます。"},
    {TextId::HowToBombs, "A bomb bursts the 3 × 3 block around it.", "ボムはまわりの3×3をまとめて消します。"},
    {TextId::HowToBonus, "Combos and bombs add time to the 30 second clock.",
     "コンボとボムで30秒の持ち時間がのびます。"},
    {TextId::HowToSpeed, "The clock speeds up as you score, and every block is worth more.",
     "スコアが上がると時計が速くなり、得点も上がります。"},
    {TextId::HowToClose, "Got it", "わかった"},
    {TextId::HowToStart, "Play", "プレイ"},

    {TextId::RateTitle, "Rate my App", "遊んでくれてありがとう！"},
    {TextId::RateMessage, "If you like my app, please take a moment to rate it. Thanks for your support!",
     "よろしければアプリの評価にご協力ください。"},
    {TextId::RateNow, "Rate it now", "評価する"},
    {TextId::RateLater, "Remind me later", "あとで"},
    {TextId::RateRefuse, "No, Thanks", "評価しない"},

    {TextId::OnlineAskTitle, "PLAY ONLINE?", "オンラインで遊ぶ？"},
    {TextId::OnlineAskMessage,
     "Put your scores on the online boards?\nThe game then sends a random id for\nthis device, the name you "
     "choose and\nyour ranked rounds (every slide, so\nthe server can replay them). Nothing else.\nOption "
     "turns it off or deletes it all.",
     "スコアをオンラインランキングにのせますか？\n送るのは、この端末のランダムなID、\nあなたが決める名前、ラ"
     "ンキング対象の\nプレイ（サーバーが再現できるように\nすべての操作）だけです。\nオプションでオフや全削除"
     "ができます。"},
    {TextId::OnlineAskYes, "Yes, send", "のせる"},
    {TextId::OnlineAskNo, "No, thanks", "のせない"},
    {TextId::NameTitle, "YOUR NAME", "なまえ"},
    {TextId::NameHint, "1 to 16 characters, shown on the boards", "1〜16文字。ランキングにのります"},
    {TextId::NameOk, "OK", "決定"},
    {TextId::RankingTitle, "RANKING", "ランキング"},
    {TextId::RankingToday, "Today", "今日"},
    {TextId::RankingWeek, "Week", "今週"},
    {TextId::RankingAll, "All time", "総合"},
    {TextId::RankingMine, "Mine", "自分"},
    {TextId::RankingLoading, "Loading...", "読み込み中..."},
    {TextId::RankingOffline, "Offline: the boards come\nback with the network.",
     "オフラインです。\nつながると表示されます。"},
    {TextId::RankingError, "The server did not answer.\nTry again later.",
     "サーバーが応答しません。\nしばらくしてからどうぞ。"},
    {TextId::RankingOff, "Online boards are off.\nOption turns them on.",
     "オンラインランキングはオフです。\nオプションでオンにできます。"},
    {TextId::RankingEmpty, "No scores here yet", "まだスコアがありません"},
    {TextId::RankingYou, "YOU", "あなた"},
    {TextId::RankingWatch, "Watch", "見る"},
    {TextId::RankingBack, "Back", "もどる"},
    {TextId::DailyButton, "Daily challenge", "デイリーチャレンジ"},
    {TextId::DailyInfo, "best {0}  ·  {1} left", "ベスト {0}  ·  のこり {1}"},
    {TextId::DailyInfoNone, "{0} left", "のこり {0}"},
    {TextId::ResultRank, "Rank {0}", "{0}位"},
    {TextId::ResultWillSend, "Will be sent when online", "オンラインになったら送ります"},
    {TextId::ResultChecking, "Sending...", "送信中..."},
    {TextId::ResultNotRanked, "Not ranked: {0}", "ランク外：{0}"},
    {TextId::ResultUnranked, "Practice round (not ranked)", "練習プレイ（ランキング外）"},
    {TextId::ResultShare, "Share", "シェア"},
    {TextId::OptionOnline, "Online boards", "オンライン"},
    {TextId::OptionDeleteAccount, "Delete online account", "オンラインアカウント削除"},
    {TextId::OptionDeleted, "Deleted on the server and here", "サーバーとこの端末から削除しました"},
    {TextId::OptionDeleteConfirm, "Press again to delete it all", "もう一度押すと、すべて削除します"},
    {TextId::ReplayCaption, "REPLAY", "リプレイ"},
    {TextId::ReplayPause, "Pause", "一時停止"},
    {TextId::ReplayResume, "Play", "再生"},
    {TextId::ReplayFast, "x2", "x2"},
    {TextId::ReplayLeave, "Leave", "やめる"},

    {TextId::QuitTitle, "Confirm", "確認"},
    {TextId::QuitMessage, "Quit the application?", "アプリケーションを終了しますか？"},
    {TextId::QuitYes, "Yes", "はい"},
    {TextId::QuitNo, "No", "いいえ"},
};

// The enumerator Count equals the number of texts only while it stays last in TextId.
constexpr std::size_t Count = static_cast<std::size_t>(TextId::Count);
static_assert(std::size(Entries) == Count, "one entry per TextId");
// Catches what the size check cannot: with the rows of TitleStart (3) and TitleOption (4) swapped,
// the id at i = 3 is 4 and the result is false.
constexpr bool InIdOrder() {
    for (std::size_t i = 0; i < Count; ++i)
        if (static_cast<std::size_t>(Entries[i].id) != i) return false;
    return true;
}
static_assert(InIdOrder(), "the entries follow TextId's order");
}  // namespace

// Asked anew on every call; no answer is kept here.
TextTable::Language TextTable::Current() {
    return Application::systemLanguage() == SystemLanguage::Japanese ? Language::Japanese : Language::English;
}

const char* TextTable::Get(TextId id) { return Get(id, Current()); }

// The pointer refers to a string literal: it stays valid for the whole run and must not be freed.
const char* TextTable::Get(TextId id, Language language) {
    const auto i = static_cast<std::size_t>(id);
    // Covers Count itself and negative ids too, since the cast to an unsigned type turns those
    // into huge values.
    if (i >= Count) return "";
    return language == Language::Japanese ? Entries[i].ja : Entries[i].en;
}

std::string TextTable::Format(TextId id, std::string_view arg) { return Format(id, arg, Current()); }

// TitleBest in English with "1200": "{0}" is found at 5 in "BEST {0}", its three characters are
// replaced, and "BEST 1200" comes back.
std::string TextTable::Format(TextId id, std::string_view arg, Language language) {
    std::string text = Get(id, language);
    // Replaces the first "{0}" only, and does not search again, so a "{0}" inside the argument
    // stays as it is.
    if (const std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, arg);
    return text;
}
