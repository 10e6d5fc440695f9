#pragma once
// Achievements and the high-score leaderboard of a games service, reached only through this
// seam. The desktop has no service: nobody signs in, nothing shows, and every unlock and submit
// is logged. Identifiers are the constants' names; the service's own ids come from the settings.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/node.h"
#include "platform/ui.h"

// The names of the service's identifiers; their values live in the settings' [games_service].
struct GPGSConstants {
    static constexpr const char* achievement_your_first_suit = "achievement_your_first_suit";
    static constexpr const char* achievement_halfway_there = "achievement_halfway_there";
    static constexpr const char* achievement_time_for_a_deck = "achievement_time_for_a_deck";
    static constexpr const char* achievement_luck_or_skill = "achievement_luck_or_skill";
    static constexpr const char* achievement_close_call = "achievement_close_call";
    static constexpr const char* achievement_retry_retry_retry = "achievement_retry_retry_retry";
    static constexpr const char* achievement_dont_panic = "achievement_dont_panic";
    static constexpr const char* achievement_risk_and_reward = "achievement_risk_and_reward";
    static constexpr const char* leaderboard_highscores = "leaderboard_highscores";
    // The service's identifier for a constant ("" when the settings leave it unset).
    static std::string id(const std::string& name);
};

// What a games service is asked. A provider per platform answers.
class GamesServiceProvider {
public:
    virtual ~GamesServiceProvider() = default;
    virtual bool isSignedIn() const = 0;
    virtual void signIn() = 0;
    virtual void signOut() = 0;
    virtual void showLeaderboard() = 0;
    virtual void showAchievements() = 0;
    // `name` is the constant's name, `id` the service's identifier for it.
    virtual void unlockAchievement(const std::string& name, const std::string& id) = 0;
    virtual void incrementAchievement(const std::string& name, const std::string& id, int steps) = 0;
    virtual void submitScore(long long score, const std::string& name, const std::string& id) = 0;

    static GamesServiceProvider& instance();
    // nullptr puts the desktop provider back.
    static void setInstance(std::unique_ptr<GamesServiceProvider> provider);
};

class DesktopGamesService final : public GamesServiceProvider {
public:
    bool isSignedIn() const override { return false; }
    void signIn() override {}
    void signOut() override {}
    void showLeaderboard() override {}
    void showAchievements() override {}
    void unlockAchievement(const std::string& name, const std::string& id) override;
    void incrementAchievement(const std::string& name, const std::string& id, int steps) override;
    void submitScore(long long score, const std::string& name, const std::string& id) override;
};

class GPGSManager : public engine::ComponentOf<GPGSManager> {
public:
    static inline GPGSManager* instance = nullptr;
    engine::Picture gsEnabled, gsDisabled, lbEnabled, lbDisabled, achEnabled, achDisabled;

    void Init() {}
    void CheckForAutoSignIn() {}
    void ToggleSignInOut();
    void SignOut();
    void ShowLeaderboard();
    void ShowAchievements();
    void SubmitToLeaderboard(long long score, const std::string& leaderboard);
    void UnlockAchievement(const std::string& id);
    void IncrementAchievement(const std::string& id, int steps);
    void SetButtons(bool signedIn);

    GPGSManager() : ComponentOf(false) {}
    void awake() override;
    void onDestroy() override;
};

class GameServicesManager : public engine::ComponentOf<GameServicesManager> {
public:
    static inline GameServicesManager* instance = nullptr;
    engine::Node* gameServiceButton = nullptr;
    engine::Node* leaderboardsButton = nullptr;
    engine::Node* achievementsButton = nullptr;
    GPGSManager* _gameService = nullptr;

    // Follows the game's game-over event (the service has nothing to do on it).
    void followGameOver(engine::Event<>& gameOver);
    void OnGameOver(void*, void*) {}
    void SignIn() {}
    void ToggleSignInOut() { if (_gameService) _gameService->ToggleSignInOut(); }
    void SignOut() { if (_gameService) _gameService->SignOut(); }
    void ShowLeaderboard() { if (_gameService) _gameService->ShowLeaderboard(); }
    void ShowAchievements() { if (_gameService) _gameService->ShowAchievements(); }
    void CheckForAutoSignIn() { if (_gameService) _gameService->CheckForAutoSignIn(); }
    void UnlockAchievement(const std::string& id) { if (_gameService) _gameService->UnlockAchievement(id); }
    void IncrementAchievement(const std::string& id, int steps) {
        if (_gameService) _gameService->IncrementAchievement(id, steps);
    }
    void SubmitToLeaderboard(long long score, const std::string& leaderboard) {
        if (_gameService) _gameService->SubmitToLeaderboard(score, leaderboard);
    }
    void SetButtonSprites(bool v);

    GameServicesManager() = default;
    GameServicesManager(const GameServicesManager& o) : ComponentOf<GameServicesManager>(o) {}
    void awake() override;
    void start() override;
    void onDestroy() override;
    ~GameServicesManager() override;

private:
    std::function<void()> unfollow_;
};

// Game Center's pictures (another platform's service); nothing calls it here.
class GCManager : public engine::ComponentOf<GCManager> {
public:
    static inline GCManager* instance = nullptr;
    engine::Picture gsEnabled, gsDisabled, lbEnabled, lbDisabled;
    GCManager() : ComponentOf(false) {}
    void awake() override {
        if (!instance) instance = this;
    }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
