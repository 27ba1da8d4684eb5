/*
 * Keeps a running point total across rounds and turns it into a flag that holds until the next
 * cleared round.
 */
#include "game/GameManager.h"

GameManager& GameManager::Instance() {
    static GameManager instance;
    return instance;
}

void GameManager::ClearGame(int32_t score, bool newHighScore) {
    _clearCount += 1;
    int32_t points = 1;
    if (score >= 5000) points += 1;
    if (score >= 10000) points += 1;
    if (newHighScore) points += 1;
    const int32_t sum = _clearPoint + points;
    // Three plain rounds reach 3; any excess is dropped, not carried over.
    if (sum > 2) {
        _clearPoint = 0;
        _isInterstitial = true;
    } else {
        _clearPoint = sum;
        _isInterstitial = false;
    }
}
