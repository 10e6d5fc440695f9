/*
 * Unlocks and scores are appended to public vectors in call order, whether or not signedIn is set,
 * and a test reads them back directly or through count().
 */
#pragma once
// A games service that records what it is asked.
#include <string>
#include <vector>

#include "services/games_service.h"

namespace testsupport {

class FakeGamesService : public GamesServiceProvider {
public:
    std::vector<std::string> unlocked;
    std::vector<std::pair<long long, std::string>> submitted;
    bool signedIn = false;

    bool isSignedIn() const override { return signedIn; }
    void signIn() override { signedIn = true; }
    void signOut() override { signedIn = false; }
    void showLeaderboard() override {}
    void showAchievements() override {}
    void unlockAchievement(const std::string& name, const std::string&) override { unlocked.push_back(name); }
    // Leaves no trace, unlike an unlock, so a test cannot tell from this fake that an increment
    // was asked for.
    void incrementAchievement(const std::string&, const std::string&, int) override {}
    void submitScore(long long score, const std::string& name, const std::string&) override {
        submitted.emplace_back(score, name);
    }
    // Exact matches in unlocked alone, not in submitted; repeats are kept, so unlocking one name
    // twice gives 2.
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (auto& u : unlocked) n += u == name;
        return n;
    }
};

} // namespace testsupport
