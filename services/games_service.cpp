/*
 * Routes sign-in, achievements and scores to one replaceable provider and keeps the buttons in
 * step with the sign-in state. GameServicesManager forwards to GPGSManager, which looks up the
 * service's own id in the settings and calls the provider; button changes travel back through
 * SetButtons. Each of the two keeps a single instance, and a second one destroys its node on
 * waking. GPGSManager must wake before GameServicesManager starts, because the pointer is taken
 * once there.
 */
#include "services/games_service.h"

#include "platform/log.h"
#include "platform/settings.h"

std::string GPGSConstants::id(const std::string& name) {
    // The leaderboard has a setting of its own; any other name is looked up as an achievement.
    if (name == leaderboard_highscores) return engine::Settings::current().leaderboardId;
    return engine::Settings::current().achievementId(name);
}

namespace {
// A function-local static is built on first use, so static initialization order does not matter.
std::unique_ptr<GamesServiceProvider>& slot() {
    static std::unique_ptr<GamesServiceProvider> p = std::make_unique<DesktopGamesService>();
    return p;
}
} // namespace

GamesServiceProvider& GamesServiceProvider::instance() { return *slot(); }

void GamesServiceProvider::setInstance(std::unique_ptr<GamesServiceProvider> provider) {
    // The slot is never left empty, which lets instance() dereference it unchecked. The previous
    // provider is destroyed here, so do not keep a reference to it across this call.
    slot() = provider ? std::move(provider) : std::make_unique<DesktopGamesService>();
}

void DesktopGamesService::unlockAchievement(const std::string& name, const std::string&) {
    engine::Log::write("Games service: unlock " + name);
}

void DesktopGamesService::incrementAchievement(const std::string& name, const std::string&, int steps) {
    engine::Log::write("Games service: increment " + name + " by " + std::to_string(steps));
}

void DesktopGamesService::submitScore(long long score, const std::string& name, const std::string&) {
    engine::Log::write("Games service: submit " + std::to_string(score) + " to " + name);
}

// ---- GPGSManager ----

void GPGSManager::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
}

void GPGSManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void GPGSManager::ToggleSignInOut() {
    auto& p = GamesServiceProvider::instance();
    p.isSignedIn() ? p.signOut() : p.signIn();
    // Asks the provider again instead of assuming the call worked: the desktop one stays signed
    // out after signIn.
    SetButtons(p.isSignedIn());
}

void GPGSManager::SignOut() {
    GamesServiceProvider::instance().signOut();
    SetButtons(false);
}

void GPGSManager::ShowLeaderboard() { GamesServiceProvider::instance().showLeaderboard(); }
void GPGSManager::ShowAchievements() { GamesServiceProvider::instance().showAchievements(); }

void GPGSManager::SubmitToLeaderboard(long long score, const std::string& leaderboard) {
    GamesServiceProvider::instance().submitScore(score, leaderboard, GPGSConstants::id(leaderboard));
}

void GPGSManager::UnlockAchievement(const std::string& id) {
    GamesServiceProvider::instance().unlockAchievement(id, GPGSConstants::id(id));
}

void GPGSManager::IncrementAchievement(const std::string& id, int steps) {
    GamesServiceProvider::instance().incrementAchievement(id, GPGSConstants::id(id), steps);
}

void GPGSManager::SetButtons(bool signedIn) {
    if (GameServicesManager::instance) GameServicesManager::instance->SetButtonSprites(signedIn);
}

// ---- GameServicesManager ----

void GameServicesManager::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
}

void GameServicesManager::followGameOver(engine::Event<>& gameOver) {
    // Leaving the previous event first keeps one subscription at most, even when the same event is
    // followed twice.
    if (unfollow_) unfollow_();
    gameOver.add({this, "OnGameOver"}, [this](void* sender) { OnGameOver(sender, nullptr); });
    // The event is captured by reference, so it must outlive this subscription.
    unfollow_ = [this, &gameOver] { gameOver.removeAll(this); };
}

void GameServicesManager::start() {
    _gameService = GPGSManager::instance;
    SetButtonSprites(false);
}

void GameServicesManager::onDestroy() {
    if (unfollow_) unfollow_();
    unfollow_ = nullptr;
    if (instance == this) instance = nullptr;
}

GameServicesManager::~GameServicesManager() {
    // Covers deletion without onDestroy; after onDestroy, unfollow_ is empty and nothing is
    // removed twice.
    if (unfollow_) unfollow_();
    if (instance == this) instance = nullptr;
}

void GameServicesManager::SetButtonSprites(bool v) {
    auto setPicture = [](engine::Node* button, const engine::Picture& p) {
        if (!button) return;
        // An unset picture leaves the button's current one in place.
        if (auto* img = button->get<engine::Image>(); img && p.valid()) img->setPicture(p);
    };
    // Without a GPGSManager there are no pictures to take, but the achievements button is still
    // shown or hidden.
    const GPGSManager* g = GPGSManager::instance;
    if (v) {
        if (g) {
            setPicture(gameServiceButton, g->gsEnabled);
            setPicture(leaderboardsButton, g->lbEnabled);
            setPicture(achievementsButton, g->achEnabled);
        }
        if (achievementsButton) achievementsButton->setActive(true);
    } else {
        if (g) {
            setPicture(leaderboardsButton, g->lbDisabled);
            setPicture(achievementsButton, g->achDisabled);
        }
        if (achievementsButton) achievementsButton->setActive(false);
    }
}
