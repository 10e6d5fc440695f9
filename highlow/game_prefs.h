#pragma once
// The numbers a High-Low run shares (score, lives, retries), the best score and four switches,
// with the stored ones read from and written to the store.
#include "platform/node.h"

class GamePrefs : public engine::ComponentOf<GamePrefs> {
public:
    static inline GamePrefs* instance = nullptr;
    static constexpr int kFrameRate = 48;

    int Score() const { return _score; }
    void Score(int v) { _score = v; }
    int Lives() const { return _lives; }
    void Lives(int v) { _lives = v; }
    int Retries() const { return _retries; }
    void Retries(int v) { _retries = v; }
    int HighScore() const { return _highScore; }
    // Stored only when it beats the stored one.
    void HighScore(int v);
    bool GPGS() const { return _gpgs; }
    void GPGS(bool v);
    bool GC() const { return _gc; }
    void GC(bool v);
    bool Muted() const { return _isMuted; }
    void Muted(bool v);
    bool Vibration() const { return _vibration; }
    void Vibration(bool v);

    void LoadFromPP();
    void SaveAllToPP();
    bool CheckForHighscore();

    GamePrefs() : ComponentOf(false) {}
    void awake() override;
    void onDestroy() override;

private:
    int _score = 0;
    int _highScore = 0;
    int _lives = 3;
    int _retries = 0;
    bool _gpgs = false;
    bool _gc = false;
    bool _isMuted = false;
    bool _vibration = true;
};
