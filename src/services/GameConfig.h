#pragma once
// Constants shared by the application's services.
class GameConfig {
public:
    static constexpr float FadeTime = 0.5f;  // every scene fade, out and in
};
