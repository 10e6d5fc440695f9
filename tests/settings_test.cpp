#include "platform/settings.h"

#include <gtest/gtest.h>

#include "platform/log.h"

using engine::Log;
using engine::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setCapture(true);
        Log::clearCaptured();
    }
    void TearDown() override {
        Log::setCapture(false);
        Log::clearCaptured();
    }
};

void expectDefaults(const Settings& s) {
    const Settings d;
    EXPECT_EQ(s.gameServerUrl, d.gameServerUrl);
    EXPECT_EQ(s.probeUrl, d.probeUrl);
    EXPECT_EQ(s.adAppKey, d.adAppKey);
    EXPECT_EQ(s.packageId, d.packageId);
    EXPECT_EQ(s.adNetwork, d.adNetwork);
    EXPECT_EQ(s.adFillRate, d.adFillRate);
    EXPECT_EQ(s.adLoadSeconds, d.adLoadSeconds);
    EXPECT_EQ(s.adShowFails, d.adShowFails);
    EXPECT_EQ(s.adInterstitialCloseSeconds, d.adInterstitialCloseSeconds);
    EXPECT_EQ(s.adVideoSeconds, d.adVideoSeconds);
    EXPECT_EQ(s.adRewardAfterCloseSeconds, d.adRewardAfterCloseSeconds);
    EXPECT_EQ(s.graphEndpoint, d.graphEndpoint);
    EXPECT_EQ(s.socialAccessToken, d.socialAccessToken);
    EXPECT_EQ(s.achievementIds, d.achievementIds);
    EXPECT_EQ(s.leaderboardId, d.leaderboardId);
}

TEST_F(SettingsTest, ShippedFileParsesCleanlyAndMatchesTheBuiltInDefaults) {
    std::string error = "unset";
    const Settings s = Settings::load(std::string(MINDI_SOURCE_DIR) + "/assets/settings.toml", &error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Log::captured().empty()) << Log::captured().front();
    expectDefaults(s);
}

TEST_F(SettingsTest, BuiltInDefaultsNameEveryGamesServiceConstant) {
    const Settings s;
    EXPECT_EQ(s.achievementIds.size(), 8u);
    for (const auto& name : Settings::achievementNames()) EXPECT_TRUE(s.achievementIds.count(name)) << name;
    EXPECT_EQ(s.probeUrl.rfind("http://", 0), 0u) << "the probe is a plain HTTP page";
    EXPECT_EQ(s.gameServerUrl.rfind("https://", 0), 0u);
}

TEST_F(SettingsTest, KeysInTheFileOverrideAndTheRestKeepDefaults) {
    std::string error;
    const Settings s = Settings::parse(R"(
[network]
probe_url = "http://example.com/"
[ads]
app_key = "1a2b3c4d"
[games_service]
achievement_close_call = "CgkIkc7A1fgcEAIQBQ"
leaderboard_highscores = "CgkIkc7A1fgcEAIQAA"
)",
                                       &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(s.probeUrl, "http://example.com") << "a trailing slash is dropped";
    EXPECT_EQ(s.adAppKey, "1a2b3c4d");
    EXPECT_EQ(s.achievementId("achievement_close_call"), "CgkIkc7A1fgcEAIQBQ");
    EXPECT_EQ(s.leaderboardId, "CgkIkc7A1fgcEAIQAA");
    const Settings d;
    EXPECT_EQ(s.gameServerUrl, d.gameServerUrl);
    EXPECT_EQ(s.graphEndpoint, d.graphEndpoint);
    EXPECT_EQ(s.achievementId("achievement_dont_panic"), "");
    EXPECT_EQ(s.achievementId("no_such_achievement"), "");
}

TEST_F(SettingsTest, UnusableFilesGiveDefaultsAnErrorAndALogLine) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"unclosed string", "[network]\nprobe_url = \"http://example.com\n"},
        {"duplicate key", "[ads]\napp_key = \"1\"\napp_key = \"2\"\n"},
        {"not toml", "<html><body>404</body></html>"},
    };
    for (const auto& c : cases) {
        Log::clearCaptured();
        std::string error;
        const Settings s = Settings::parse(c.text, &error, "broken.toml");
        EXPECT_NE(error.find("broken.toml"), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Log::count("Settings: broken.toml"), 1u) << c.name;
        expectDefaults(s);
    }
}

TEST_F(SettingsTest, MissingFileGivesDefaults) {
    std::string error;
    const Settings s = Settings::load(std::string(MINDI_SOURCE_DIR) + "/assets/no-such-settings.toml", &error);
    EXPECT_NE(error, "");
    EXPECT_TRUE(Log::contains("no-such-settings.toml"));
    expectDefaults(s);
}

TEST_F(SettingsTest, BadValuesAreLoggedAndKeepTheirDefaults) {
    std::string error;
    const Settings s = Settings::parse(R"(
[network]
probe_url = 80
game_server_url = "ftp://files.example.com"
typo_url = "http://example.com"
[social]
graph_endpoint = "https://graph.example.com"
[games_service]
achievement_close_call = 5
)",
                                       &error, "mine.toml");
    EXPECT_EQ(error, "") << "the file itself is readable";
    const Settings d;
    EXPECT_EQ(s.probeUrl, d.probeUrl);
    EXPECT_EQ(s.gameServerUrl, d.gameServerUrl);
    EXPECT_EQ(s.achievementId("achievement_close_call"), "");
    EXPECT_EQ(s.graphEndpoint, "https://graph.example.com") << "good keys still apply";
    EXPECT_TRUE(Log::contains("network.probe_url"));
    EXPECT_TRUE(Log::contains("network.game_server_url"));
    EXPECT_TRUE(Log::contains("unknown key network.typo_url"));
    EXPECT_TRUE(Log::contains("games_service.achievement_close_call"));
}

TEST_F(SettingsTest, SimulatedAdvertsAreSetInTheAdsSection) {
    std::string error;
    const Settings s = Settings::parse(R"(
[ads]
network = "none"
fill_rate = 0
load_seconds = 2.5
show_fails = true
interstitial_close_seconds = 1
video_seconds = 5
reward_after_close_seconds = 0.5
)",
                                       &error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Log::captured().empty());
    EXPECT_EQ(s.adNetwork, "none");
    EXPECT_EQ(s.adFillRate, 0);
    EXPECT_EQ(s.adLoadSeconds, 2.5);
    EXPECT_TRUE(s.adShowFails);
    EXPECT_EQ(s.adInterstitialCloseSeconds, 1);
    EXPECT_EQ(s.adVideoSeconds, 5);
    EXPECT_EQ(s.adRewardAfterCloseSeconds, 0.5);

    const Settings bad = Settings::parse(R"(
[ads]
network = "real"
fill_rate = 1.5
video_seconds = -3
show_fails = "yes"
reward_after_close_seconds = "soon"
)",
                                         &error);
    expectDefaults(bad);
    for (const char* key : {"ads.network", "ads.fill_rate", "ads.video_seconds", "ads.show_fails",
                            "ads.reward_after_close_seconds"})
        EXPECT_TRUE(Log::contains(key)) << key;
}

TEST_F(SettingsTest, PackageIdMustBeADottedNameSinceTheRateLinkIsBuiltFromIt) {
    struct Case {
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"com.example.mindi", true},   {"org.game_2.app", true},  {"mindi", false},
        {"com.example/../x", false},   {"com.example&x=1", false}, {"com..example", false},
        {".com.example", false},       {"com.example.", false},   {"", false},
    };
    for (const auto& c : cases) {
        Log::clearCaptured();
        std::string error;
        const Settings s =
            Settings::parse(std::string("[app]\npackage_id = \"") + c.value + "\"\n", &error, "app.toml");
        EXPECT_EQ(s.packageId, c.accepted ? std::string(c.value) : Settings{}.packageId) << c.value;
        EXPECT_EQ(Log::contains("app.package_id"), !c.accepted) << c.value;
    }
}

TEST_F(SettingsTest, SecretsNeverReachTheLog) {
    std::string error;
    Settings s = Settings::parse(R"(
[network]
game_server_url = "https://admin:hunter2@game.example.com/base?token=abc123"
[social]
access_token = "EAAtok3n_sEcReT"
[ads]
app_key = "85460dcd"
wrong_place = "deadbeef"
)",
                                 &error);
    EXPECT_EQ(s.socialAccessToken, "EAAtok3n_sEcReT");
    const std::string line = s.describe();
    Log::write(line);
    EXPECT_NE(line.find("socialAccessToken=(set)"), std::string::npos) << line;
    for (const char* secret : {"85460dcd", "deadbeef", "hunter2", "admin", "abc123", "EAAtok3n_sEcReT"})
        for (const auto& logged : Log::captured()) EXPECT_EQ(logged.find(secret), std::string::npos) << logged;
    EXPECT_NE(line.find("adAppKey=(set)"), std::string::npos) << line;
    EXPECT_NE(line.find("game.example.com"), std::string::npos) << line;

    s.adAppKey.clear();
    EXPECT_NE(s.describe().find("adAppKey=(not set)"), std::string::npos);
}

TEST_F(SettingsTest, CurrentIsProcessWideAndReplaceable) {
    const Settings saved = Settings::current();
    Settings changed;
    changed.probeUrl = "http://probe.example.com";
    Settings::setCurrent(changed);
    EXPECT_EQ(Settings::current().probeUrl, "http://probe.example.com");
    Settings::setCurrent(saved);
    EXPECT_EQ(Settings::current().probeUrl, saved.probeUrl);
}

} // namespace
