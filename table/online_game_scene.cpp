#include "table/online_game_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "table/autoplay.h"
#include "table/deck.h"
#include "table/dialogs.h"
#include "table/game_manager.h"
#include "table/online_game_layout.h"

using namespace engine;
namespace L = table_layout;

namespace {

Picture pic(std::string_view path) { return Picture::asset(std::string(path)); }

Node& place(Node& parent, const char* name, Vec3 pos, Vec2 size = {0, 0}) {
    Node& n = parent.addChild(name);
    n.setLocalPosition(pos);
    n.setSize(size);
    return n;
}

Node& picture(Node& parent, const char* name, std::string_view path, Vec3 pos, Vec2 size) {
    Node& n = place(parent, name, pos, size);
    n.add<Image>(pic(path));
    return n;
}

Text& label(Node& parent, const char* name, const std::string& text, float size, Vec3 pos, Vec2 box,
            Color color = L::NAME_COLOR, Align align = Align::Center) {
    Node& n = place(parent, name, pos, box);
    Text& t = n.add<Text>(text, size, color, align);
    t.bold = true;
    t.outline = L::TEXT_SHADOW;
    return t;
}

// A seat: the turn glow behind the panel, the avatar and the name.
Node& seat(Node& parent, const char* name, Vec3 pos, std::string_view avatar, Node** glowOut) {
    Node& s = place(parent, name, pos, L::SEAT_PANEL_SIZE);
    Node& glow = picture(s, "Glow", L::GLOW, {0, 0, 0}, L::GLOW_SIZE);
    glow.get<Image>()->setColor(L::GLOW_COLOR);
    glow.setActive(false);
    *glowOut = &glow;
    picture(s, "Panel", L::SEAT_PANEL, {0, 0, 0}, L::SEAT_PANEL_SIZE);
    Node& av = picture(s, "Avatar", avatar, L::AVATAR_POS, L::AVATAR_SIZE);
    av.get<Image>()->preserveAspect = true;
    label(s, "Name", "", L::NAME_FONT, L::NAME_POS, L::NAME_SIZE);
    return s;
}

// A team's "Hands: n" panel with its caption.
Text& handsPanel(Node& parent, const char* name, Vec3 pos, const char* team, Color teamColor, Node** panelOut) {
    Node& panel = picture(parent, name, L::SCORE_PANEL, pos, L::HANDS_PANEL_SIZE);
    *panelOut = &panel;
    label(panel, "Team", team, L::TEAM_FONT, L::TEAM_CAPTION_POS, L::TEAM_CAPTION_SIZE, teamColor);
    return label(panel, "Label", "Hands: 0", L::SCORE_FONT, L::HANDS_LABEL_POS, L::HANDS_LABEL_SIZE);
}

Text& mindiPanel(Node& parent, const char* name, Vec3 pos, Color teamColor, Node** panelOut) {
    Node& panel = picture(parent, name, L::MINDI_PANEL, pos, L::MINDI_PANEL_SIZE);
    *panelOut = &panel;
    label(panel, "Caption", "MINDI", L::TEAM_FONT, L::MINDI_CAPTION_POS, L::MINDI_CAPTION_SIZE, teamColor);
    Text& value = label(panel, "Label", "0", L::MINDI_VALUE_FONT, L::MINDI_VALUE_POS, L::MINDI_VALUE_SIZE, L::GOLD);
    panel.setActive(false);
    return value;
}

// A celebration clip: springs in, holds, fades out, then hides itself.
ClipPlayer& celebration(Node& n, bool spin) {
    n.add<CanvasGroup>();
    ClipPlayer& clip = n.add<ClipPlayer>();
    clip.frames = L::CELEBRATION_FRAMES;
    clip.fps = 60;
    clip.pose = [spin](Node& node, float t) {
        const float grow = t < 0.25f ? t / 0.25f : 1.0f;
        const float overshoot = 1.0f + 0.18f * std::sin(std::min(1.0f, t / 0.35f) * 3.14159265f);
        const float s = 0.3f + 0.7f * grow * overshoot;
        node.setLocalScale({s, s, 1});
        if (spin) node.setLocalEulerAngles({0, 0, -90.0f * t});
        if (auto* g = node.get<CanvasGroup>()) g->setAlpha(t < 0.7f ? 1.0f : std::max(0.0f, (1.0f - t) / 0.3f));
    };
    clip.onStop = [](ClipPlayer& c) { c.node().setActive(false); };
    n.setActive(false);
    return clip;
}

ClipPlayer& burstClip(Node& parent, const char* name, Vec3 pos) {
    Node& n = picture(parent, name, L::BURST, pos, L::MINDI_BURST_SIZE);
    return celebration(n, true);
}

ClipPlayer& wordClip(Node& parent, const char* name, const std::string& word, float size, Color color) {
    Node& n = place(parent, name, L::MINDI_TEXT_POS, L::MINDI_TEXT_SIZE);
    Text& t = n.add<Text>(word, size, color, Align::Center);
    t.bold = true;
    t.outline = L::WORD_SHADOW;
    return celebration(n, false);
}

} // namespace

void buildOnlineGameScene(Node& root) {
    Node& table = root.addChild("Table");
    table.setSize(L::SCREEN);
    GameManager& gm = table.add<GameManager>();

    // ---- The felt and the score corner ----
    picture(table, "Felt", L::FELT, {0, 0, 0}, L::SCREEN);

    gm.mOurHandScoreLbl = &handsPanel(table, "OurHandsPanel", L::OUR_HANDS_POS, "US", L::OUR_COLOR, &gm.mOurHandsPanel);
    gm.mTheirHandScoreLbl =
        &handsPanel(table, "TheirHandsPanel", L::THEIR_HANDS_POS, "THEM", L::THEIR_COLOR, &gm.mTheirHandsPanel);
    gm.mOurMindiScoreLbl = &mindiPanel(table, "OurMindiPanel", L::OUR_MINDI_POS, L::OUR_COLOR, &gm.mOurMindiPanel);
    gm.mTheirMindiScoreLbl =
        &mindiPanel(table, "TheirMindiPanel", L::THEIR_MINDI_POS, L::THEIR_COLOR, &gm.mTheirMindiPanel);

    picture(table, "CoinIcon", L::COIN_ICON, L::COIN_ICON_POS, L::COIN_ICON_SIZE);
    gm.mCoinText = &label(table, "CoinText", "0", L::COIN_FONT, L::COIN_TEXT_POS, L::COIN_TEXT_SIZE, L::GOLD, Align::Left);
    gm.mModeText = &label(table, "ModeText", "", L::MODE_FONT, L::MODE_TEXT_POS, L::MODE_TEXT_SIZE, L::NAME_COLOR);

    // ---- Seats ----
    gm.mProfilePics.clear();
    for (std::string_view p : L::PROFILE_PICS) gm.mProfilePics.push_back(pic(p));
    gm.mYourBase = &seat(table, "YourBase", L::YOUR_BASE_POS, L::PROFILE_PICS[0], &gm.mYourTurnGlow);
    gm.mProfilePic = gm.mYourBase->find("Avatar")->get<Image>();
    gm.mLeftPlayerTarget = &seat(table, "LeftPlayer", L::LEFT_SEAT_POS, L::GENERAL_OPPONENT_PICS[0], &gm.mLeftTurnGlow);
    gm.mTopPlayerTarget = &seat(table, "TopPlayer", L::TOP_SEAT_POS, L::GENERAL_OPPONENT_PICS[1], &gm.mTopTurnGlow);
    gm.mRightPlayerTarget =
        &seat(table, "RightPlayer", L::RIGHT_SEAT_POS, L::GENERAL_OPPONENT_PICS[2], &gm.mRightTurnGlow);

    // ---- Spots on the table ----
    Node& hidden = table.addChild("HiddenCardPositions");
    const char* hiddenNames[4] = {"You", "Left", "Top", "Right"};
    for (size_t i = 0; i < 4; ++i) gm.mHiddenCardPositions[i] = &place(hidden, hiddenNames[i], L::HIDDEN_CARD_POS[i]);
    gm.mYourChosenCardPosition = &place(hidden, "YourChosenCardPosition", L::YOUR_CHOSEN_CARD_POS);

    Node& spots = table.addChild("TableSpots");
    gm.mYourDiscard = &place(spots, "YourDiscard", L::YOUR_DISCARD_POS);
    gm.mLeftDiscard = &place(spots, "LeftDiscard", L::LEFT_DISCARD_POS);
    gm.mTopDiscard = &place(spots, "TopDiscard", L::TOP_DISCARD_POS);
    gm.mRightDiscard = &place(spots, "RightDiscard", L::RIGHT_DISCARD_POS);

    // ---- Chips on the table ----
    gm.mBetPosition = &picture(table, "BetPosition", L::CHIP_PILE, L::BET_POS, L::BET_SIZE);
    gm.mBetPosition->setActive(false);
    Node& chips = table.addChild("Chips");
    for (size_t i = 0; i < 4; ++i) {
        Node& chip = picture(chips, ("Chip" + std::to_string(i)).c_str(), L::CHIPS[i], L::CHIP_START_POS[i], L::CHIP_SIZE);
        chip.setActive(false);
        gm.mCoinObjects[i] = &chip;
    }

    // ---- The pile, the played cards, the hand ----
    gm.mDeckImage = &picture(table, "DeckImage", L::DECK_PILE, L::DECK_POS, L::DECK_IMAGE_SIZE);
    Node& deckNode = place(table, "Deck", L::DECK_POS);
    gm.mDeck = &deckNode;
    Deck& deck = deckNode.add<Deck>();
    deck.NUM_OF_DECK = L::NUM_OF_DECK;
    deck.CARD_THEME = L::CARD_THEME;
    deck.mDeckParent = &deckNode;
    gm.mCardsDeck = &deck;

    gm.mDiscardsParent = &table.addChild("Discards");
    gm.mYourPick = &place(table, "YourPick", L::YOUR_PICK_POS);
    Node& handArea = place(table, "HandArea", L::HAND_AREA_POS);
    gm.mPlayerTarget = &place(handArea, "PlayerTarget", L::PLAYER_TARGET_POS);

    // ---- Trump indicator ----
    gm.mTrumpOrigin = &place(table, "TrumpOrigin", L::TRUMP_ORIGIN_POS);
    gm.mTrumpDest = &place(table, "TrumpDest", L::TRUMP_DEST_POS);
    Node& trump = picture(table, "TrumpSuite", L::TRUMP_BADGE, L::TRUMP_DEST_POS, L::TRUMP_BADGE_SIZE);
    Node& trumpSuit = place(trump, "Suit", L::TRUMP_SUIT_POS, L::TRUMP_SUIT_SIZE);
    gm.mTrumpSuiteImg = &trumpSuit.add<Image>();
    gm.mTrumpSuiteImg->preserveAspect = true;
    label(trump, "Caption", "HUKUM", L::TRUMP_CAPTION_FONT, L::TRUMP_CAPTION_POS, L::TRUMP_CAPTION_SIZE, L::GOLD);
    trump.setActive(false);
    gm.mTrumpSuite = &trump;

    // ---- Celebrations and end-of-game effects ----
    Node& effects = table.addChild("Effects");
    gm.mOurMindiAnimation = &burstClip(effects, "OurMindiAnimation", L::OUR_MINDI_POS);
    gm.mTheirMindiAnimation = &burstClip(effects, "TheirMindiAnimation", L::THEIR_MINDI_POS);
    gm.mMindiAnimation = &wordClip(effects, "MindiAnimation", "MINDI!", L::MINDI_TEXT_FONT, L::OUR_COLOR);
    gm.mTheirMindiTextAnimation =
        &wordClip(effects, "TheirMindiTextAnimation", "MINDI!", L::MINDI_TEXT_FONT, L::THEIR_COLOR);
    gm.mOurMindiCotAnimation = &wordClip(effects, "OurMindiCotAnimation", "MINDI COT!", L::MINDI_COT_FONT, L::GOLD);
    gm.mTheirMindiCotAnimation =
        &wordClip(effects, "TheirMindiCotAnimation", "MINDI COT!", L::MINDI_COT_FONT, L::THEIR_COLOR);
    gm.mWinAnimations = &picture(effects, "WinAnimations", L::BURST, L::WIN_ANIMATION_POS, L::WIN_ANIMATION_SIZE);
    gm.mWinAnimations->setActive(false);
    Node& coins = picture(effects, "RewardCoinAnimation", L::COINS_PILE, {0, 0, 0}, L::REWARD_COINS_SIZE);
    gm.mRewardCoinAnimation = &celebration(coins, false);

    // ---- Turn-timer notice, end panel, loading panel ----
    Node& timeout = place(table, "Timeout", L::TIMEOUT_POS, L::TIMEOUT_SIZE);
    label(timeout, "Label", "TIME OUT", L::TIMEOUT_FONT, {0, 0, 0}, L::TIMEOUT_SIZE, L::THEIR_COLOR);
    timeout.setActive(false);
    gm.Timeout = &timeout;
    Node& gameOver = place(table, "GameOver", {0, 0, 0}, L::SCREEN);
    gameOver.setActive(false);
    gm.GameOver = &gameOver;
    Node& loading = place(table, "Loading", {0, 0, 0}, L::SCREEN);
    Image& loadingBg = loading.add<Image>(Picture{}, L::LOADING_BG);
    loadingBg.raycastTarget = true;
    label(loading, "Label", "LOADING...", L::LOADING_FONT, {0, 0, 0}, L::LOADING_LABEL_SIZE, L::GOLD);
    loading.setActive(false);
    gm.Loading = &loading;

    // ---- Sound ----
    Node& sound = table.addChild("Sound");
    gm.mAudioSource = &sound.addChild("Effects").add<AudioSource>();
    Node& music = sound.addChild("Music");
    gm.mBGAudio = &music.add<AudioSource>();
    gm.mBGAudio->clip = AudioClip::asset(std::string(L::TABLE_MUSIC));
    gm.mBGAudio->loop = true;
    gm.mBGAudio->setVolume(L::MUSIC_VOLUME);
    gm.mAudioClips.clear();
    for (std::string_view clip : L::EFFECT_CLIPS) gm.mAudioClips.push_back(AudioClip::asset(std::string(clip)));

    // ---- Notices ----
    gm.mDialogBG = &buildDialogBackground(table);
    Node& info = buildInfoDialog(table);
    info.setLocalPosition(L::INFO_DIALOG_POS);
    gm.mInfoDialog = info.get<InfoDialog>();
    Node& box = buildMessageBox(table);
    box.setLocalPosition(L::MESSAGE_BOX_POS);
    box.setLocalScale({L::MESSAGE_BOX_SCALE, L::MESSAGE_BOX_SCALE, 1});
    gm.mMessageBox = box.get<MessageBox>();

    // ---- Card templates, kept switched off ----
    Node& templates = table.addChild("CardTemplates");
    templates.setActive(false);
    deck.mCardTemplates = {&Deck::buildCardTemplate(templates, "Card")};

    Autoplay& autoplay = table.add<Autoplay>();
    autoplay.mGameManager = &gm;
}

void registerTableScenes() { Engine::instance().registerScene("OnlineGame", buildOnlineGameScene); }
