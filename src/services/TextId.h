#pragma once
// Every text the game shows, by name; TextTable holds its English and Japanese words.
#include <cstdint>

enum class TextId : int32_t {
    // Logo and title
    GameName,
    GameNameKana,
    Tagline,
    TitleStart,
    TitleOption,
    TitleRanking,
    TitleAbout,
    TitleHowToPlay,
    TitleBest,
    // About
    AboutTitle,
    AboutSummary,
    AboutVersion,
    AboutWebsite,
    AboutPolicy,
    AboutBack,
    // Option
    OptionTitle,
    OptionBgm,
    OptionSe,
    OptionSymbols,
    OptionBack,
    // The round: captions and heads-up display
    CaptionReady,
    CaptionGo,
    CaptionFinish,
    HudScore,
    HudCombo,
    HudBombs,
    HudBonusTime,
    HudTimeScale,
    // Pause
    PauseTitle,
    PauseResume,
    PauseRetry,
    PauseOption,
    PauseTitleButton,
    // Result
    ResultTitle,
    ResultScore,
    ResultHighScore,
    ResultNewRecord,
    ResultRetry,
    ResultTitleButton,
    // Records
    RecordsTitle,
    RecordsScore,
    RecordsDate,
    RecordsCombo,
    RecordsBombs,
    RecordsEmpty,
    RecordsPlayed,
    RecordsTotal,
    RecordsBack,
    // How to play
    HowToTitle,
    HowToSlide,
    HowToWrap,
    HowToGroups,
    HowToBombs,
    HowToBonus,
    HowToSpeed,
    HowToClose,
    HowToStart,
    // Rate prompt
    RateTitle,
    RateMessage,
    RateNow,
    RateLater,
    RateRefuse,
    // Quit question
    QuitTitle,
    QuitMessage,
    QuitYes,
    QuitNo,

    Count
};
