#pragma once
// What the parts of a High-Low run follow without knowing its controller: the run's events, its
// state, turn and level, and the chips it has won. The controller (GameManagerNew) derives from
// HighLowRun and alone writes it; dealer, feedback, score and hand include only this.
#include "highlow/cards.h"
#include "platform/event.h"

enum class GameState : int { Inactive = 0, InGame = 1, GameOver = 2 };
enum class GameTurn : int { None = 0, Dealer = 1, Player = 2 };

struct HighLowRun {
    // Process-wide events; values travel as the argument, the sender is the controller or nothing.
    static inline engine::Event<> DealersTurn;
    static inline engine::Event<> PlayersTurn;
    static inline engine::Event<Result> PlayerCorrectAnswer;
    static inline engine::Event<> PlayerWrongAnswer;
    static inline engine::Event<int> LvlCompleted;
    static inline engine::Event<> ResetLvlUp;
    static inline engine::Event<> ResetGameOnInit;
    static inline engine::Event<int> OnRetryGame;
    static inline engine::Event<> GameOver;

    // Chips won in the current run; carried into the next run until collected.
    static inline int coinhighcount = 0;
    // What the run that just ended won: credited and saved at its game over, so the game-over
    // screen only shows it (and the double video adds it once more).
    static inline int lastRunWinnings = 0;

    // The run of the scene that is open, if any.
    static inline const HighLowRun* current = nullptr;

    GameState currentState = GameState::Inactive;
    GameState _previousState = GameState::Inactive;
    GameTurn currentTurn = GameTurn::None;
    int _currentLvl = 1;

    int CurrentLvl() const { return _currentLvl; }
};
