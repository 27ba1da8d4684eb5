#pragma once
// The rate-my-app prompt service, desktop stand-in. The game scene feeds its custom event counter after
// each round that made a full-screen ad due; the title scene asks it to show with five texts, and it shows
// only when its own rule allows: at least MinEvents counted events, never rated nor refused, and not asked
// again within RemindAfterEvents events of the last time. The counter and the answers are kept in
// "rate_prompt.json" in the data folder, so they carry over between runs.
#include <cstdint>
#include <string>

class RatePrompt {
public:
    static constexpr const char* FileName = "rate_prompt.json";
    static constexpr int32_t MinEvents = 2;
    static constexpr int32_t RemindAfterEvents = 3;

    enum class Answer : int32_t { None = 0, Rated = 1, Later = 2, Refused = 3 };

    struct Texts {
        std::string title, message, rate, later, refuse;
    };

    static RatePrompt& Instance();

    void IncrementCustomEventCount();
    int32_t CustomEventCount() const { return _eventCount; }

    // Whether the prompt may be shown now.
    bool ShouldShow() const;
    // Records that the prompt was shown with these texts when ShouldShow allows; returns whether it was.
    // The caller draws the prompt and reports the player's choice with Answered.
    bool Show(const Texts& texts);
    void Answered(Answer answer);
    Answer LastAnswer() const { return _answer; }
    const Texts& LastTexts() const { return _texts; }

    // Reads the file again (start-up, tests); a missing or broken file leaves a fresh counter.
    void Load();
    void Reset();

private:
    RatePrompt() = default;
    void Save() const;
    int32_t _eventCount = 0;
    int32_t _askedAtCount = -1;  // event count when last shown, -1 never
    Answer _answer = Answer::None;
    Texts _texts;
    bool _loaded = false;
};
