#pragma once
// Counts the rounds cleared since the program started and collects the points that decide when the next
// full-screen ad is due. Lives for the whole run; nothing of it is saved.
#include <cstdint>

class GameManager {
public:
    static GameManager& Instance();

    // Records a cleared round: 1 point, +1 from 5000, +1 more from 10000, +1 for a new best; the ad
    // becomes due (and the points are spent) once the collected points pass 2.
    void ClearGame(int32_t score, bool newHighScore);

    bool IsInterstitial() const { return _isInterstitial; }
    int32_t ClearCount() const { return _clearCount; }

    // Back to a fresh run (tests).
    void Reset() {
        _isInterstitial = false;
        _clearCount = 0;
        _clearPoint = 0;
    }

private:
    GameManager() = default;
    bool _isInterstitial = false;
    int32_t _clearCount = 0;
    int32_t _clearPoint = 0;
};
