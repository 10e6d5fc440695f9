#include "table/random_change_manager.h"

#include <sstream>

#include "state/scene_values.h"
#include "state/stakes.h"
#include "state/wallet.h"
#include "table/online_game_layout.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/text_util.h"
#include "platform/time.h"

namespace {
NamedPicture opponent(int i, const char* name) {
    return {engine::Picture::asset("avatars/opponent_" + std::to_string(i) + ".svg"), name};
}

// The General table always seats the same three; their faces are kept out of the city lists
// so a face never changes its name.
const NamedPicture& general(int seat) {
    static const NamedPicture seats[3] = {opponent(5, "Erica"), opponent(9, "Sophia"), opponent(4, "Shawn")};
    return seats[seat - 1];
}

bool isGeneralFace(const engine::Picture& p) {
    for (int s = 1; s <= 3; ++s)
        if (general(s).picture == p) return true;
    return false;
}
} // namespace

std::vector<NamedPicture> parseOpponentList(const std::string& text) {
    std::vector<NamedPicture> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (engine::trim(line).empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string file = engine::trim(line.substr(0, tab)), name = engine::trim(line.substr(tab + 1));
        if (file.empty() || name.empty()) continue;
        out.push_back({engine::Picture::asset("avatars/" + file), name});
    }
    return out;
}

const std::vector<NamedPicture>& opponentRoster() {
    // Kept equal to assets/avatars/opponents.txt by a test; built in because assets inside an
    // Android package cannot be read as files.
    static const std::vector<NamedPicture> roster = {
        opponent(0, "Aarav"),  opponent(1, "Priya"),     opponent(2, "Omar"),   opponent(3, "Layla"),
        opponent(4, "Oliver"), opponent(5, "Charlotte"), opponent(6, "Niran"),  opponent(7, "Malee"),
        opponent(8, "Liam"),   opponent(9, "Chloe"),     opponent(10, "Marcus"), opponent(11, "Madison"),
    };
    return roster;
}

const NamedPicture& Random_Change_Manager::generalSeat(int seat) { return general(seat < 1 ? 1 : seat > 3 ? 3 : seat); }

std::string Random_Change_Manager::pictureName(const engine::Picture& p) {
    for (int s = 1; s <= 3; ++s)
        if (general(s).picture == p) return general(s).name;
    for (const auto& o : opponentRoster())
        if (o.picture == p) return o.name;
    std::string stem = p.path;
    if (auto slash = stem.find_last_of('/'); slash != std::string::npos) stem = stem.substr(slash + 1);
    if (auto dot = stem.find_last_of('.'); dot != std::string::npos) stem = stem.substr(0, dot);
    return stem;
}

Random_Change_Manager::Random_Change_Manager() {
    std::vector<NamedPicture>* lists[3] = {&U1_Sprite, &U2_Sprite, &U3_Sprite};
    int next = 0;
    for (const auto& o : opponentRoster()) {
        if (isGeneralFace(o.picture)) continue;
        lists[next % 3]->push_back(o);
        ++next;
    }
}

void Random_Change_Manager::seat(int index, engine::Image* image, const std::vector<NamedPicture>& candidates,
                                 engine::Text* label, std::string& name) {
    if (Level_ManagerValues::lvlcount != 0) {
        if (candidates.empty()) return;
        const NamedPicture& pick = candidates[size_t(engine::Random::range(0, int(candidates.size())))];
        if (image) image->setPicture(pick.picture);
        name = pick.name;
    } else {
        // As laid out; a seat left without a picture gets the General table's own.
        if (image && !image->picture().valid()) image->setPicture(generalSeat(index).picture);
        name = image ? pictureName(image->picture()) : generalSeat(index).name;
    }
    if (label) label->setText(name);
}

void Random_Change_Manager::awake() {
    seat(1, USer1, U1_Sprite, U1_txt, player1);
    seat(2, USer2, U2_Sprite, U2_txt, player2);
    seat(3, USer3, U3_Sprite, U3_txt, player3);
}

void Random_Change_Manager::start() {
    if (waitingForProfiles) return;
    // The stored name as stored, even blank; "YOU" only when there is none.
    const std::string me = wallet::playerName(wallet::kNameAtTable);
    if (Team1) Team1->setText(me + " + " + player2);
    if (Team2) Team2->setText(player1 + " + " + player3);
}

void Random_Change_Manager::update() {
    team1Capitals_.keep(Team1);
    // Frozen, no computer card comes to start a probe: without this the freeze never ends.
    if (NetworkPenal && NetworkPenal->activeSelf()) retryProbe();
}

void Random_Change_Manager::InternetChack() {
    if (Level_ManagerValues::lvlcount == 0 || mGuardStopped) return;
    // One probe at a time, as in the lobby: a card a second must not pile up requests.
    if (mProbeInFlight) return;
    mProbeInFlight = true;
    engine::Http::instance().get(
        engine::Settings::current().probeUrl, engine::Http::probeOptions(),
        [this](const engine::HttpResult& r) {
            mProbeInFlight = false;
            if (mGuardStopped) return;
            applyProbe(r.bytesReceived > 0);
        },
        lifetime());
}

void Random_Change_Manager::retryProbe() {
    if (Level_ManagerValues::lvlcount == 0 || mGuardStopped || mProbeInFlight) return;
    // Unscaled: the game's clock stands still while the table is frozen.
    const double now = engine::Time::unscaledTime();
    if (now - mLastRetry < kRetrySeconds) return;
    mProbeInFlight = true;
    mLastRetry = now;
    engine::Http::instance().get(
        engine::Settings::current().probeUrl, engine::Http::probeOptions(),
        [this](const engine::HttpResult& r) {
            mProbeInFlight = false;
            if (mGuardStopped) return;
            // Another failure changes nothing: the panel stays and the next try follows.
            if (r.bytesReceived > 0) {
                mFailedTries = 0;
                applyProbe(true);
            } else if (sGiveUpAfterTries > 0 && ++mFailedTries >= sGiveUpAfterTries) {
                engine::Log::error("Autoplay: no connection after " + std::to_string(mFailedTries) +
                                   " tries of the probe, one a second; ending the run");
                // Left as the panel's Leave button leaves: the wallet and statistics are stored.
                btn();
                engine::Engine::instance().quit(kOfflineStatus);
            }
        },
        lifetime());
}

void Random_Change_Manager::applyProbe(bool online) {
    const bool wasFrozen = NetworkPenal && NetworkPenal->activeSelf();
    if (NetworkPenal) NetworkPenal->setActive(!online);
    engine::Time::setTimeScale(online ? 1.f : 0.f);
    if (!online) engine::Log::write("Connection lost: the table waits");
    else if (wasFrozen) engine::Log::write("Connection back: the table goes on");
}

void Random_Change_Manager::btn() {
    // Leaving: a probe still on its way must not freeze the way out.
    stopGuard();
    engine::Time::setTimeScale(1);
    if (exitTable) {
        exitTable();
        return;
    }
    engine::Engine::instance().loadScene("TitleScene");
}

Change_Img::Change_Img() {
    for (std::string_view p : table_layout::TABLE_FELTS) images.push_back(engine::Picture::asset(std::string(p)));
}

void Change_Img::awake() {
    if (!randomImage) randomImage = node().get<engine::Image>();
    const int index = Level_ManagerValues::lvlcount;
    if (!randomImage || index < 0 || index > 6 || size_t(index) >= images.size()) return;
    randomImage->setPicture(images[size_t(index)]);
}

const std::vector<std::string>& Text_Manager::dealerNames() {
    static const std::vector<std::string> names = {"Anjali", "Rohan", "Meera", "Kabir", "Isha",
                                                   "Vikram", "Nisha", "Arjun", "Tara", "Dev"};
    return names;
}

void Text_Manager::start() {
    if (!Name) Name = node().get<engine::Text>();
    if (!Name || names.empty()) return;
    // The highest position drawn is count - 2: the list's last entry never shows.
    const int i = engine::Random::range(0, int(names.size()) - 1);
    Name->setText(names[size_t(i)]);
}
