// The table of a player who came through the social login: their own name and picture from
// the social network, three opponents' from the game server, and only then the first deal.
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/picture_download.h"
#include "platform/settings.h"
#include "platform/text_fit.h"
#include "presentation/dialogs.h"
#include "services/net_text.h"
#include "services/profiles_reply.h"
#include "services/web_client_new.h"
#include "table/online_game_layout.h"
#include "table/game_manager.h"
#include "table/random_change_manager.h"
#include "table/result_dialog.h"
#include "table/loss_dialog.h"
#include "table/win_dialog.h"

using namespace engine;

namespace {

// A value of the graph's reply as text: a text as it is, a number as its digits.
std::string textOf(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return {};
}

WebClientNew& webClient() {
    if (Node* n = Engine::instance().find(WebClientNew::kNodeName))
        if (auto* c = n->get<WebClientNew>()) return *c;
    return WebClientNew::ensure();
}

Text* nameLabel(const Player& p) {
    Node* label = p.mProfile ? p.mProfile->find("Name") : nullptr;
    return label ? label->get<Text>() : nullptr;
}

} // namespace

void GameManager::showProgress(const std::string& message) {
    if (scene.mDialogBG) scene.mDialogBG->setActive(true);
    if (scene.mProgressDialog) scene.mProgressDialog->show(message);
}

void GameManager::hideProgress() {
    if (scene.mDialogBG) scene.mDialogBG->setActive(false);
    if (scene.mProgressDialog) scene.mProgressDialog->hide();
}

void GameManager::getFBUserInfo() {
    std::weak_ptr<const void> alive = lifetime();
    social::SocialSdk::instance().api("/me?fields=first_name", social::HttpMethod::GET,
                                      [this, alive](const social::GraphResult& result) {
                                          if (!alive.expired()) FBUserInfoAPIcallback(result);
                                      });
}

void GameManager::FBUserInfoAPIcallback(const social::GraphResult& result) {
    // No answer, no game: the notice stays and the quit dialog is the way out.
    if (mLeaving || mPlayers.empty()) return;
    if (!result.error.empty()) {
        Log::write("FBUserInfoAPIcallback: " + net::maskTokens(result.error, Settings::current().socialAccessToken));
        return;
    }
    const auto reply = nlohmann::json::parse(result.rawResult, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        Log::write("FBUserInfoAPIcallback: the reply is not a JSON object");
        return;
    }
    Player& me = mPlayers[YOU];
    // The first name as the network has it, even empty; only a reply without one keeps the name.
    if (reply.contains("first_name")) me.mName = net::sanitiseName(textOf(reply["first_name"]));
    const std::string userId = social::SocialSdk::instance().userId();
    me.mID = textOf(reply.value("id", nlohmann::json()));
    // A graph that leaves the id out of the reply still has the logged-in user's.
    if (me.mID.empty()) me.mID = userId;
    me.mAvatarUrl = Settings::current().graphEndpoint + "/" + net::percentEncode(userId.empty() ? me.mID : userId) +
                    "/picture?width=90&height=90";
    routines.start(loadImage(YOU));
    updateLocalPlayerInfo();
    fetchOtherPlayers();
}

void GameManager::showOwnSocialPicture() {
    if (mPlayers.empty() || !social::SocialSdk::instance().isLoggedIn()) return;
    const Picture& own = social::playerPicture();
    if (!own.valid()) return;
    mPlayers[YOU].mProfileTexture = own;
    if (scene.mProfilePic) scene.mProfilePic->setPicture(own);
}

void GameManager::showSeatsWaiting() {
    const std::string waiting(kEllipsis);
    for (const Player& p : mPlayers)
        if (Text* t = nameLabel(p)) t->setText(waiting);
    if (scene.mRandomChangeManager) {
        scene.mRandomChangeManager->waitingForProfiles = true;
        if (scene.mRandomChangeManager->Team1) scene.mRandomChangeManager->Team1->setText(waiting);
        if (scene.mRandomChangeManager->Team2) scene.mRandomChangeManager->Team2->setText(waiting);
    }
}

void GameManager::followSeatNames() {
    if (scene.mRandomChangeManager) {
        scene.mRandomChangeManager->waitingForProfiles = false;
        if (scene.mRandomChangeManager->Team1) scene.mRandomChangeManager->Team1->setText(mPlayers[YOU].mName + " + " + mPlayers[TOP].mName);
        if (scene.mRandomChangeManager->Team2) scene.mRandomChangeManager->Team2->setText(mPlayers[LEFT].mName + " + " + mPlayers[RIGHT].mName);
    }
    for (ResultDialog* d : {static_cast<ResultDialog*>(scene.mWinDialog), static_cast<ResultDialog*>(scene.mLossDialog)})
        if (d) d->setTeamLabels();
}

void GameManager::updateLocalPlayerInfo() {
    hideProgress();
    Player& me = mPlayers[YOU];
    std::string shown = me.mName;
    // Characters as a reader counts them, never bytes.
    const auto starts = characterStarts(shown);
    if (starts.size() > size_t(THRESHOLD)) shown = shown.substr(0, starts[9]) + "...";
    if (Text* t = nameLabel(me)) t->setText(shown);
    if (me.mProfile) me.mProfile->setActive(true);
}

void GameManager::fetchOtherPlayers() {
    if (mIsLaunchGame == 0) showProgress("Looking for other players...");
    const std::string url =
        ConstantsNew::SERVER_URL + "?command=getRandomPlayers&id=" + net::percentEncode(mPlayers[YOU].mID);
    webClient().GET(url, [this](const std::string& text) { onOtherPlayersJoined(text); }, lifetime());
}

void GameManager::onOtherPlayersJoined(const std::string& text) {
    if (mLeaving || mPlayers.size() < size_t(NUM_OF_PLAYERS)) return;
    const auto records = profiles::parse(text);
    Log::write("onOtherPlayersJoined: " + std::to_string(records.size()) + " players");
    std::string* chosen[3] = {&Random_Change_Manager::player1, &Random_Change_Manager::player2,
                              &Random_Change_Manager::player3};
    // A seat without a record, or with a record without a name, keeps what it had.
    for (size_t k = 1; k <= 3 && k <= records.size(); ++k) {
        Player& seat = mPlayers[k];
        const std::string name = net::sanitiseName(records[k - 1].name);
        if (name.empty()) continue;
        seat.mName = name;
        seat.mAvatarUrl = records[k - 1].avatarUrl;
        *chosen[k - 1] = name;
    }
    for (int k = 1; k <= 3; ++k) {
        updateOtherPlayerInfo(mPlayers[size_t(k)]);
        routines.start(loadImage(k));
    }
    followSeatNames();
    hideProgress();
    initiateGamePlay();
}

void GameManager::updateOtherPlayerInfo(Player& player) {
    Text* t = nameLabel(player);
    if (!t) return;
    // A server's name is made smaller to show it whole, but not below a readable size: past that it is cut.
    t->setFit(TextFit::ShrinkThenEllipsis, table_layout::NAME_MIN_FONT);
    t->setText(player.mName);
}

void GameManager::getGuestUserInfo() {
    if (mPlayers.empty()) return;
    const std::string url = ConstantsNew::SERVER_URL + "?command=getPlayer&id=" + net::percentEncode(mPlayers[YOU].mID);
    webClient().GET(url, [this](const std::string& text) { onGuestUserInfoRecvd(text); }, lifetime());
}

void GameManager::onGuestUserInfoRecvd(const std::string& text) {
    if (mLeaving || mPlayers.empty()) return;
    const auto records = profiles::parse(text);
    if (!records.empty()) mPlayers[YOU].mID = records.front().id;
    fetchOtherPlayers();
}

Routine GameManager::loadImage(int seat) {
    Player* p = playerAt(seat);
    if (!p || p->mAvatarUrl.empty()) co_await nextFrame();
    p = playerAt(seat);
    if (!p || p->mAvatarUrl.empty()) co_return;
    const std::string& stored = p->mAvatarUrl;
    const std::string url = stored.substr(0, stored.find('?')) + "?width=122&height=122";
    if (!net::isAllowedServiceAddress(url)) {
        Log::write("loadImage: no picture for " + p->mName + ", the address is neither https nor on this machine");
        co_return;
    }
    auto picture = std::make_shared<std::optional<Picture>>();
    downloadPicture(url, PictureLimits{kMaxPictureBytes, kMaxPictureSide},
                    [picture](const Picture& got) { *picture = got; }, lifetime());
    // A loop rather than a condition awaiter: a lambda holding the shared state inside the
    // co_await expression is destroyed twice by GCC 12.
    while (!picture->has_value()) co_await nextFrame();
    p = playerAt(seat);
    if (!p || !(*picture)->valid()) co_return;
    // Shown whole: a picture of another size than asked is scaled into the image, not cut.
    p->mProfileTexture = **picture;
    if (seat == YOU && social::SocialSdk::instance().isLoggedIn()) social::setPlayerPicture(p->mProfileTexture);
    if (Node* avatar = p->mProfile ? p->mProfile->find("Avatar") : nullptr)
        if (auto* image = avatar->get<Image>()) image->setPicture(p->mProfileTexture);
}
