/*
 * Builds the node tree of the card table and registers it as the scene "OnlineGame". A fixed
 * series of steps shares one TableBuild, and its objects reference is the game manager's own
 * record, which the steps fill with pointers to the nodes and components they create. Later steps
 * use what earlier ones stored: the last-trick view needs the seats, discard spots and deck, and
 * the turn timer needs the human's seat. The order also layers the table, with the dialogs after
 * the cards and the loading screen after the dialogs. Button handlers hold references to the game
 * manager or the chooser and call them when clicked.
 */
#include "table/online_game_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/ad_helper.h"
#include "state/avatars.h"
#include "state/options.h"
#include "state/wallet.h"
#include "table/loss_dialog.h"
#include "table/random_change_manager.h"
#include "table/win_dialog.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/text_util.h"
#include "platform/ui.h"
#include "presentation/turn_timer.h"
#include "table/autoplay.h"
#include "table/card_hint.h"
#include "table/deck.h"
#include "presentation/dialogs.h"
#include "presentation/scene_build.h"
#include "table/game_manager.h"
#include "table/keyboard_play.h"
#include "table/online_game_layout.h"

using namespace engine;
namespace L = table_layout;

namespace {

using scene_build::pic;
using scene_build::place;

// Callable makers used by the steps below: picture adds a node with an image, label one with text.
const scene_build::Pictures<Vec3> picture{};
// These defaults hold unless a call passes its own colour, as the team captions do.
const scene_build::Labels<Vec3> label{{.color = L::NAME_COLOR, .bold = true, .outline = L::TEXT_SHADOW}};

// A seat: the turn glow behind the panel, the avatar and the name. The seat's own point (where
// its cards fly) sits `rise` below the middle of its art, so a draw card shown under the point
// leaves the name badge readable.
Node& seat(Node& parent, const char* name, Vec3 pos, const Picture& avatar, Node** glowOut, float rise = 0) {
    // The node drops by rise and up() lifts each child by the same amount, so the art stays at
    // pos. The left seat at y 80 with a rise of 62 puts the node at 18 and the panel at local 62,
    // which is 80 again.
    Node& s = place(parent, name, {pos.x, pos.y - rise, pos.z}, L::SEAT_PANEL_SIZE);
    auto up = [rise](Vec3 p) { return Vec3{p.x, p.y + rise, p.z}; };
    // Added before the panel so that it lies behind it; it is larger than the panel (205 by 225
    // against 140 by 170), so a rim shows round the edge.
    Node& glow = picture(s, "Glow", L::GLOW, up({0, 0, 0}), L::GLOW_SIZE);
    glow.get<Image>()->setColor(L::GLOW_COLOR);
    glow.setActive(false);
    *glowOut = &glow;
    picture(s, "Panel", L::SEAT_PANEL, up({0, 0, 0}), L::SEAT_PANEL_SIZE);
    // buildSeats looks up "Avatar" and "Name" by these names and uses the results without a null
    // test, so renaming either child here means changing it there too.
    Node& av = place(s, "Avatar", up(L::AVATAR_POS), L::AVATAR_SIZE);
    av.add<Image>(avatar).preserveAspect = true;
    label(s, "Name", "", L::NAME_FONT, up(L::NAME_POS), L::NAME_SIZE)
        .setFit(TextFit::ShrinkThenEllipsis, L::NAME_MIN_FONT);
    return s;
}

// A team's "Hands: n" panel with its caption.
Text& handsPanel(Node& parent, const char* name, Vec3 pos, const char* team, Color teamColor, Node** panelOut) {
    // Two results are needed: the panel node goes out through panelOut, and the text that carries
    // the count is returned.
    Node& panel = picture(parent, name, L::SCORE_PANEL, pos, L::HANDS_PANEL_SIZE);
    *panelOut = &panel;
    label(panel, "Team", team, L::TEAM_FONT, L::TEAM_CAPTION_POS, L::TEAM_CAPTION_SIZE, teamColor);
    return label(panel, "Label", "Hands: 0", L::SCORE_FONT, L::HANDS_LABEL_POS, L::HANDS_LABEL_SIZE);
}

// Works like handsPanel, but the panel starts switched off and the returned text holds the bare
// number, with the word in a caption of its own.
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
    // The pose below fades the node through this group, so a picture and a text can share the same
    // clip code.
    n.add<CanvasGroup>();
    ClipPlayer& clip = n.add<ClipPlayer>();
    // 66 frames at 60 a second make the clip last 1.1 seconds.
    clip.frames = L::CELEBRATION_FRAMES;
    clip.fps = 60;
    // The pose depends on t alone, running from 0 at the start to 1 at the end, and keeps nothing
    // between calls, so a replay starts clean from the small size.
    clip.pose = [spin](Node& node, float t) {
        const float grow = t < 0.25f ? t / 0.25f : 1.0f;
        // Half a sine wave over the first 35 percent pushes the size past its goal and back. At t
        // = 0 the scale is 0.3, at t = 0.25 it is about 1.10, and from t = 0.35 on it rests at 1.
        // The min holds the sine at its end, where it is practically zero.
        const float overshoot = 1.0f + 0.18f * std::sin(std::min(1.0f, t / 0.35f) * 3.14159265f);
        const float s = 0.3f + 0.7f * grow * overshoot;
        node.setLocalScale({s, s, 1});
        // A quarter turn spread over the whole clip.
        if (spin) node.setLocalEulerAngles({0, 0, -90.0f * t});
        // Fully opaque up to t = 0.7, then a straight fade: t = 0.85 gives 0.15 / 0.3 = 0.5. The
        // max keeps the alpha from going below zero if t passes 1.
        if (auto* g = node.get<CanvasGroup>()) g->setAlpha(t < 0.7f ? 1.0f : std::max(0.0f, (1.0f - t) / 0.3f));
    };
    // Puts the node back in the state it was built in, switched off, so a finished clip leaves
    // nothing on the table.
    clip.onStop = [](ClipPlayer& c) { c.node().setActive(false); };
    n.setActive(false);
    return clip;
}

// The burst has no writing on it, so it can turn while it grows; the word clips stay upright to be
// read.
ClipPlayer& burstClip(Node& parent, const char* name, Vec3 pos) {
    Node& n = picture(parent, name, L::BURST, pos, L::MINDI_BURST_SIZE);
    return celebration(n, true);
}

// A round button with an icon (or two icons, one shown at a time).
Node& roundButton(Node& parent, const char* name, Vec3 pos, std::function<void()> onClick) {
    Node& b = picture(parent, name, L::ROUND_BUTTON, pos, L::ROUND_BUTTON_SIZE);
    // The handler is moved into the button. The icons are left to the caller, which adds them as
    // children of the returned node.
    b.add<Button>(std::move(onClick));
    return b;
}

// The connection-lost panel: over the frozen table until a probe succeeds or the player leaves.
Node& networkPanel(Node& parent, std::function<void()> onLeave) {
    Node& root = place(parent, "NetworkPenal", {0, 0, 0}, L::SCREEN);
    // The dark sheet covers the whole screen and takes pointer hits, so the table beneath cannot
    // be played while the panel is up.
    root.add<Image>(Picture{}, Color(0, 0, 0, 0.7f)).raycastTarget = true;
    Node& panel = picture(root, "Panel", L::DIALOG, {0, 0, 0}, L::NETWORK_PANEL_SIZE);
    panel.get<Image>()->raycastTarget = true;
    const float h = L::NETWORK_PANEL_SIZE.y;
    // The title's height is a fraction of the panel's, so it stays on the title bar if
    // NETWORK_PANEL_SIZE changes.
    dialog_art::makeText(panel, "Title", "CONNECTION LOST", 36, {0, h * dialog_art::kTitleBarCentre, 0}, {560, 60},
                         dialog_art::kTitleColor, true);
    dialog_art::makeText(panel, "Message", "Waiting for the connection. The game goes on as soon as it is back.", 30,
                         {0, 25, 0}, {560, 150});
    dialog_art::makeButton(panel, "LeaveButton", "ui/button_red.svg", "LEAVE TABLE", {0, -120, 0}, {300, 76},
                           std::move(onLeave));
    // Built switched off; the chooser receives the node in buildLeaving.
    root.setActive(false);
    return root;
}

ClipPlayer& wordClip(Node& parent, const char* name, const std::string& word, float size, Color color) {
    // Each word clip sits at the same spot in the middle of the table, so the two "MINDI!" words
    // are told apart by their team's colour.
    Node& n = place(parent, name, L::MINDI_TEXT_POS, L::MINDI_TEXT_SIZE);
    Text& t = n.add<Text>(word, size, color, Align::Center);
    t.bold = true;
    t.outline = L::WORD_SHADOW;
    return celebration(n, false);
}

// What the parts of the table hand on to each other while it is built.
struct TableBuild {
    // References, so a TableBuild cannot exist without a table, chooser and game manager, and
    // writing through it changes the real objects rather than copies.
    Node& table;
    Random_Change_Manager& rcm;
    GameManager& gm;
    TableSceneObjects& objects;  // every object the table's controller plays with, filled in here
    // Null until buildCards sets it. buildKeyboardAndHint and buildTemplatesAndAutoplay
    // dereference it without a test, so both must come later.
    Deck* deck = nullptr;
};

// The ad facade, the table and its controllers.
TableBuild buildTableController(Node& root) {
    // The ad facade lives across scenes; the table asks it for adverts.
    AdHelper::create();

    Node& table = root.addChild("Table");
    table.setSize(L::SCREEN);
    // The opponent chooser names the seats before the table reads the names.
    Random_Change_Manager& rcm = table.add<Random_Change_Manager>();
    GameManager& gm = table.add<GameManager>();
    // An alias of the game manager's own member, so nothing has to be handed over when building
    // ends.
    TableSceneObjects& objects = gm.scene;
    objects.mRandomChangeManager = &rcm;
    // The references lead to components on the table node and not to locals, so they stay valid
    // after this function returns.
    return {table, rcm, gm, objects};
}

// The felt and the score corner.
void buildFeltAndScores(TableBuild& b) {
    Node& table = b.table;
    TableSceneObjects& objects = b.objects;
    // Each table has its own cloth; with no table chosen the felt stays as laid out.
    Node& felt = picture(table, "Felt", L::FELT, {0, 0, 0}, L::SCREEN);
    // The component is given the image to change, so the felt laid out above stays in place as the
    // fallback.
    felt.add<Change_Img>().randomImage = felt.get<Image>();
    label(table, "DealerCaption", "DEALER", L::DEALER_CAPTION_FONT, L::DEALER_CAPTION_POS, L::DEALER_LABEL_SIZE, L::GOLD);
    Text& dealer = label(table, "DealerName", "", L::DEALER_NAME_FONT, L::DEALER_NAME_POS, L::DEALER_LABEL_SIZE);
    dealer.setFit(TextFit::ShrinkThenEllipsis);
    // The name is left empty here; the component receives the text to fill in.
    dealer.node().add<Text_Manager>().Name = &dealer;

    // Each call stores two pointers: the returned text, whose count is rewritten as hands are won,
    // and the panel node through the last argument.
    objects.mOurHandScoreLbl = &handsPanel(table, "OurHandsPanel", L::OUR_HANDS_POS, "US", L::OUR_COLOR, &objects.mOurHandsPanel);
    objects.mTheirHandScoreLbl =
        &handsPanel(table, "TheirHandsPanel", L::THEIR_HANDS_POS, "THEM", L::THEIR_COLOR, &objects.mTheirHandsPanel);
    objects.mOurMindiScoreLbl = &mindiPanel(table, "OurMindiPanel", L::OUR_MINDI_POS, L::OUR_COLOR, &objects.mOurMindiPanel);
    objects.mTheirMindiScoreLbl =
        &mindiPanel(table, "TheirMindiPanel", L::THEIR_MINDI_POS, L::THEIR_COLOR, &objects.mTheirMindiPanel);

    picture(table, "CoinIcon", L::COIN_ICON, L::COIN_ICON_POS, L::COIN_ICON_SIZE);
    // The balance is read once, while building. The pointer is kept in the scene record so that
    // the figure can be rewritten later.
    objects.mCoinText = &label(table, "CoinText", engine::groupDigits(wallet::readInt(wallet::keys::chips)), L::COIN_FONT,
                               L::COIN_TEXT_POS, L::COIN_TEXT_SIZE, L::GOLD, Align::Left);
    // A long balance shrinks to 14 points at the least and is then cut, which keeps it from
    // running into the "+500" button.
    objects.mCoinText->setFit(engine::TextFit::ShrinkThenEllipsis, 14);
    objects.mModeText = &label(table, "ModeText", "", L::MODE_FONT, L::MODE_TEXT_POS, L::MODE_TEXT_SIZE, L::NAME_COLOR);
}

// The seats: the player's avatars are the lobby's list; the General table's opponents sit as laid out.
void buildSeats(TableBuild& b) {
    Node& table = b.table;
    Random_Change_Manager& rcm = b.rcm;
    TableSceneObjects& objects = b.objects;
    // Starting from an empty list keeps index i equal to avatar number i.
    objects.mProfilePics.clear();
    for (int i = 0; i < avatars::kCount; ++i) objects.mProfilePics.push_back(avatars::picture(i));
    // Uses avatar 0 and no rise, so the human's seat node is at the middle of its art;
    // buildTableTurnTimer relies on that when it puts the ring at AVATAR_POS.
    objects.mYourBase = &seat(table, "YourBase", L::YOUR_BASE_POS, objects.mProfilePics.front(), &objects.mYourTurnGlow);
    objects.mProfilePic = objects.mYourBase->find("Avatar")->get<Image>();
    // The computer seats are numbered 1 to 3, as 0 is the human. Each takes the same drop, so the
    // point its cards fly to lies 62 below the middle of the art.
    objects.mLeftPlayerTarget = &seat(table, "LeftPlayer", L::LEFT_SEAT_POS, Random_Change_Manager::generalSeat(1).picture,
                                 &objects.mLeftTurnGlow, L::SEAT_POINT_DROP);
    objects.mTopPlayerTarget = &seat(table, "TopPlayer", L::TOP_SEAT_POS, Random_Change_Manager::generalSeat(2).picture,
                                &objects.mTopTurnGlow, L::SEAT_POINT_DROP);
    objects.mRightPlayerTarget = &seat(table, "RightPlayer", L::RIGHT_SEAT_POS,
                                  Random_Change_Manager::generalSeat(3).picture, &objects.mRightTurnGlow, L::SEAT_POINT_DROP);
    // Three parallel arrays in the order left, top, right. Entry i fills the chooser's picture and
    // name fields for seat i + 1, so a change of order in one array must be made in the others
    // too.
    Node* opponents[3] = {objects.mLeftPlayerTarget, objects.mTopPlayerTarget, objects.mRightPlayerTarget};
    // Addresses of the chooser's pointer fields, which lets the loop assign the fields themselves.
    Image** pictures[3] = {&rcm.USer1, &rcm.USer2, &rcm.USer3};
    Text** names[3] = {&rcm.U1_txt, &rcm.U2_txt, &rcm.U3_txt};
    for (int i = 0; i < 3; ++i) {
        *pictures[i] = opponents[i]->find("Avatar")->get<Image>();
        *names[i] = opponents[i]->find("Name")->get<Text>();
    }
    rcm.Team1 = &label(table, "OurTeam", "", L::TEAM_LABEL_FONT, L::OUR_TEAM_POS, L::TEAM_LABEL_SIZE, L::OUR_COLOR,
                       Align::Left);
    rcm.Team2 = &label(table, "TheirTeam", "", L::TEAM_LABEL_FONT, L::THEIR_TEAM_POS, L::TEAM_LABEL_SIZE,
                       L::THEIR_COLOR, Align::Left);
    // Long team names shrink to 12 points at the least before they are cut.
    rcm.Team1->setFit(TextFit::ShrinkThenEllipsis, L::TEAM_LABEL_MIN_FONT);
    rcm.Team2->setFit(TextFit::ShrinkThenEllipsis, L::TEAM_LABEL_MIN_FONT);
}

// Where hidden, chosen and discarded cards go.
void buildSpots(TableBuild& b) {
    Node& table = b.table;
    TableSceneObjects& objects = b.objects;
    Node& hidden = table.addChild("HiddenCardPositions");
    const char* hiddenNames[4] = {"You", "Left", "Top", "Right"};
    // Indexed by seat, You, Left, Top, Right, the same order as HIDDEN_CARD_POS.
    for (size_t i = 0; i < 4; ++i) objects.mHiddenCardPositions[i] = &place(hidden, hiddenNames[i], L::HIDDEN_CARD_POS[i]);
    // Has the same coordinates as the "You" entry above, (-455, -150), but is a node of its own,
    // so the two can be moved apart.
    objects.mYourChosenCardPosition = &place(hidden, "YourChosenCardPosition", L::YOUR_CHOSEN_CARD_POS);

    // Bare marker nodes that hold positions and draw nothing. The last-trick view copies these
    // pointers when it is built, so they must exist before buildKeyboardAndHint runs.
    Node& spots = table.addChild("TableSpots");
    objects.mYourDiscard = &place(spots, "YourDiscard", L::YOUR_DISCARD_POS);
    objects.mLeftDiscard = &place(spots, "LeftDiscard", L::LEFT_DISCARD_POS);
    objects.mTopDiscard = &place(spots, "TopDiscard", L::TOP_DISCARD_POS);
    objects.mRightDiscard = &place(spots, "RightDiscard", L::RIGHT_DISCARD_POS);
}

// The chips on the table.
void buildChips(TableBuild& b) {
    Node& table = b.table;
    TableSceneObjects& objects = b.objects;
    objects.mBetPosition = &picture(table, "BetPosition", L::CHIP_PILE, L::BET_POS, L::BET_SIZE);
    objects.mBetPosition->setActive(false);
    Node& chips = table.addChild("Chips");
    // CHIPS and CHIP_START_POS are paired by index, so chip 0 is chip_100.svg and starts at (-470,
    // -160).
    for (size_t i = 0; i < 4; ++i) {
        // The temporary string lives until the full expression ends, so the c_str() pointer is
        // valid throughout the call.
        Node& chip = picture(chips, ("Chip" + std::to_string(i)).c_str(), L::CHIPS[i], L::CHIP_START_POS[i], L::CHIP_SIZE);
        chip.setActive(false);
        objects.mCoinObjects[i] = &chip;
    }
}

// The pile, the played cards, the hand.
void buildCards(TableBuild& b) {
    Node& table = b.table;
    TableSceneObjects& objects = b.objects;
    objects.mDeckImage = &picture(table, "DeckImage", L::DECK_PILE, L::DECK_POS, L::DECK_IMAGE_SIZE);
    // A separate node at the same point as the picture of the pile, so the picture can be switched
    // off without touching the Deck component.
    Node& deckNode = place(table, "Deck", L::DECK_POS);
    objects.mDeck = &deckNode;
    Deck& deck = deckNode.add<Deck>();
    // Shared with the later steps, which need the Deck itself and not just its node.
    b.deck = &deck;
    deck.NUM_OF_DECK = L::NUM_OF_DECK;
    deck.CARD_THEME = L::CARD_THEME;
    deck.mDeckParent = &deckNode;
    // The card set is the player's option as the table starts; the lobby changes it between games.
    deck.setFourColour(options::load().fourColour);
    objects.mCardsDeck = &deck;

    // Created after the deck and before the hand, which sets its place among the table's layers.
    objects.mDiscardsParent = &table.addChild("Discards");
    objects.mYourPick = &place(table, "YourPick", L::YOUR_PICK_POS);
    Node& handArea = place(table, "HandArea", L::HAND_AREA_POS);
    // A child of the hand area at its origin, so moving HAND_AREA_POS moves the target with it.
    objects.mPlayerTarget = &place(handArea, "PlayerTarget", L::PLAYER_TARGET_POS);
}

// The trump indicator.
void buildTrump(TableBuild& b) {
    Node& table = b.table;
    TableSceneObjects& objects = b.objects;
    // Origin and destination are empty markers for the two ends of the badge's way. The badge
    // itself is laid out at the destination.
    objects.mTrumpOrigin = &place(table, "TrumpOrigin", L::TRUMP_ORIGIN_POS);
    objects.mTrumpDest = &place(table, "TrumpDest", L::TRUMP_DEST_POS);
    Node& trump = picture(table, "TrumpSuite", L::TRUMP_BADGE, L::TRUMP_DEST_POS, L::TRUMP_BADGE_SIZE);
    Node& trumpSuit = place(trump, "Suit", L::TRUMP_SUIT_POS, L::TRUMP_SUIT_SIZE);
    // Has no picture yet, since no trump is known while the table is built; the pointer is kept so
    // that the suit can be set later.
    objects.mTrumpSuiteImg = &trumpSuit.add<Image>();
    objects.mTrumpSuiteImg->preserveAspect = true;
    // A child of the badge, so the caption moves and hides together with it.
    label(trump, "Caption", "HUKUM", L::TRUMP_CAPTION_FONT, L::TRUMP_CAPTION_POS, L::TRUMP_CAPTION_SIZE, L::GOLD);
    trump.setActive(false);
    objects.mTrumpSuite = &trump;
}

// Celebrations and end-of-game effects.
void buildEffects(TableBuild& b) {
    Node& table = b.table;
    TableSceneObjects& objects = b.objects;
    // One parent for the effects, added after the cards so that they are drawn above them.
    Node& effects = table.addChild("Effects");
    // Uses the same position as the team's mindi panel, so the burst opens right over the count it
    // celebrates.
    objects.mOurMindiAnimation = &burstClip(effects, "OurMindiAnimation", L::OUR_MINDI_POS);
    objects.mTheirMindiAnimation = &burstClip(effects, "TheirMindiAnimation", L::THEIR_MINDI_POS);
    objects.mMindiAnimation = &wordClip(effects, "MindiAnimation", "MINDI!", L::MINDI_TEXT_FONT, L::OUR_COLOR);
    objects.mTheirMindiTextAnimation =
        &wordClip(effects, "TheirMindiTextAnimation", "MINDI!", L::MINDI_TEXT_FONT, L::THEIR_COLOR);
    objects.mOurMindiCotAnimation = &wordClip(effects, "OurMindiCotAnimation", "MINDI COT!", L::MINDI_COT_FONT, L::GOLD);
    objects.mTheirMindiCotAnimation =
        &wordClip(effects, "TheirMindiCotAnimation", "MINDI COT!", L::MINDI_COT_FONT, L::THEIR_COLOR);
    Node& coins = picture(effects, "RewardCoinAnimation", L::COINS_PILE, {0, 0, 0}, L::REWARD_COINS_SIZE);
    // Reuses the spring and fade without the turn, as a spinning heap of coins would look wrong.
    objects.mRewardCoinAnimation = &celebration(coins, false);
}

// Keyboard play and the last trick, over the cards.
void buildKeyboardAndHint(TableBuild& b) {
    Node& table = b.table;
    GameManager& gm = b.gm;
    Deck& deck = *b.deck;
    // Runs before the dialogs are added, so the frame, the hint and the last trick stay beneath
    // them.
    buildKeyboardPlay(table, gm, deck);
    buildCardHint(table, gm);
}

// The table's effects and music.
void buildSound(TableBuild& b) {
    Node& table = b.table;
    TableSceneObjects& objects = b.objects;
    Node& sound = table.addChild("Sound");
    // Effects and music have a source each, so the music can loop at its own volume while effects
    // play.
    objects.mAudioSource = &sound.addChild("Effects").add<AudioSource>();
    Node& music = sound.addChild("Music");
    objects.mBGAudio = &music.add<AudioSource>();
    objects.mBGAudio->clip = AudioClip::asset(std::string(L::TABLE_MUSIC));
    objects.mBGAudio->loop = true;
    objects.mBGAudio->setVolume(L::MUSIC_VOLUME);
    objects.mAudioClips.clear();
    // The position in the list is the sound index, so the order must follow EFFECT_CLIPS: index 4,
    // for one, is mindi.wav.
    for (std::string_view clip : L::EFFECT_CLIPS) objects.mAudioClips.push_back(AudioClip::asset(std::string(clip)));
}

// The buttons: sound toggle, the 500-chip video and leave.
void buildButtons(TableBuild& b) {
    Node& table = b.table;
    GameManager& gm = b.gm;
    TableSceneObjects& objects = b.objects;
    Node& toggle = roundButton(table, "SoundToggle", L::SOUND_BUTTON_POS, [&gm] { gm.onSoundSettingChanged(); });
    // Both icons lie on the same spot and one shows at a time. Building starts with the sound icon
    // on and the mute icon off.
    objects.mSoundOnIcon = &picture(toggle, "sound", L::SOUND_ON_ICON, {0, 0, 0}, L::ROUND_ICON_SIZE);
    objects.mSoundOffIcon = &picture(toggle, "mute", L::SOUND_OFF_ICON, {0, 0, 0}, L::ROUND_ICON_SIZE);
    objects.mSoundOffIcon->setActive(false);
    // A video for 500 chips, next to the balance; offered in play and between games.
    Node& coin500 = dialog_art::makeButton(table, "Coin500Button", "ui/button_green.svg", "+500", L::COIN500_POS,
                                           L::COIN500_SIZE, [&gm] { gm.Coin500(); });
    // Shifts the label 10 to the right to make room for the coin at x = -30.
    coin500.find("Label")->setLocalPosition({10, 2, 0});
    picture(coin500, "Icon", "ui/icon_coin.svg", {-30, 1, 0}, {26, 26});
    Node& leave = roundButton(table, "LeaveButton", L::LEAVE_BUTTON_POS, [&gm] { gm.ShowQuite(); });
    picture(leave, "Icon", L::LEAVE_ICON, {0, 0, 0}, L::ROUND_ICON_SIZE);
}

// The dialogs, over everything on the table.
void buildDialogs(TableBuild& b) {
    Node& table = b.table;
    GameManager& gm = b.gm;
    TableSceneObjects& objects = b.objects;
    // Added ahead of the dialogs, so it lies behind them and in front of the table.
    objects.mDialogBG = &buildDialogBackground(table);
    Node& info = buildInfoDialog(table);
    info.setLocalPosition(L::INFO_DIALOG_POS);
    objects.mInfoDialog = info.get<InfoDialog>();
    Node& box = buildMessageBox(table, [&gm] { gm.onCloseMessageBox(); });
    box.setLocalPosition(L::MESSAGE_BOX_POS);
    // The whole box is scaled, so its text and buttons shrink in step with its panel.
    box.setLocalScale({L::MESSAGE_BOX_SCALE, L::MESSAGE_BOX_SCALE, 1});
    objects.mMessageBox = box.get<MessageBox>();
    objects.mProgressDialog = buildProgressDialog(table).get<ProgressDialog>();
}

// The win burst and the two result dialogs.
void buildResultDialogs(TableBuild& b) {
    Node& table = b.table;
    GameManager& gm = b.gm;
    TableSceneObjects& objects = b.objects;
    // Added before the two result dialogs so that it stays behind them; at 980 square its rays
    // reach out past the panel.
    objects.mWinAnimations = &picture(table, "WinAnimations", L::BURST, L::WIN_BURST_POS, L::WIN_BURST_SIZE);
    objects.mWinAnimations->setActive(false);
    // The team labels of the result dialogs: the opponent chooser's names, else the seats'.
    auto opponentNames = [&gm]() {
        // The chosen names are static members, so taking their addresses needs no chooser
        // instance.
        const std::string* chosen[3] = {&Random_Change_Manager::player1, &Random_Change_Manager::player2,
                                        &Random_Change_Manager::player3};
        std::array<std::string, 3> out;
        // Decided seat by seat: with player2 empty, the middle entry comes from gm.playerNames[2]
        // while the others keep their chosen names. The + 1 steps over the human at index 0.
        for (size_t i = 0; i < 3; ++i) out[i] = chosen[i]->empty() ? gm.playerNames[i + 1] : *chosen[i];
        return out;
    };
    objects.mWinDialog = buildWinDialog(table, ResultDialogSetup{[&gm] { gm.closeWinDialog(); }, [&gm] { gm.showRewardAd(); },
                                                            opponentNames, ConstantsNew::isNetworkReachable})
                        .get<WinDialog>();
    objects.mLossDialog = buildLossDialog(table, ResultDialogSetup{[&gm] { gm.closeLoseDialog(); },
                                                              [&gm] { gm.showRewardAd(); }, opponentNames,
                                                              ConstantsNew::isNetworkReachable})
                         .get<LossDialog>();
    // The casts bring both dialogs to their common base so that one loop can serve them. The name
    // is looked up at each call; while mPlayers is still empty, indexing it would be out of
    // bounds, so the name comes from playerNames instead.
    for (ResultDialog* d : {static_cast<ResultDialog*>(objects.mWinDialog), static_cast<ResultDialog*>(objects.mLossDialog)})
        d->playerName = [&gm] { return gm.mPlayers.empty() ? gm.playerNames[GameManager::YOU] : gm.mPlayers[GameManager::YOU].mName; };
}

// The turn timer: its ring on the human's seat, its notice and end panel over the table.
void buildTableTurnTimer(TableBuild& b) {
    Node& table = b.table;
    GameManager& gm = b.gm;
    TableSceneObjects& objects = b.objects;
    // The ring is built under the human's seat and the panels under the table, so buildSeats must
    // have run. At 118 across, the ring leaves 11 units round the 96-unit avatar on each side.
    TurnTimerNodes timer = buildTurnTimer(*objects.mYourBase, table, [&gm] { gm.OkExite(); }, L::TURN_TIMER_SIZE);
    // AVATAR_POS is measured from the seat node, the ring's parent, so the ring follows the seat
    // if it is moved.
    timer.timer.setLocalPosition(L::AVATAR_POS);
    // The timeout notice and the tip share one place above the hand.
    timer.timeout.setLocalPosition(L::TIMEOUT_POS);
    timer.tip.setLocalPosition(L::TIMEOUT_POS);
    // The player's choice as the table starts, like the card set.
    timer.timer.get<On_Eneble>()->forfeits = options::load().turnTimer;
    objects.mTurnTimer = &timer.timer;
    objects.Timeout = &timer.timeout;
    objects.GameOver = &timer.gameOver;
}

// The quit question, the network panel and the loading screen, over the end panel too.
void buildLeaving(TableBuild& b) {
    Node& table = b.table;
    Random_Change_Manager& rcm = b.rcm;
    GameManager& gm = b.gm;
    TableSceneObjects& objects = b.objects;
    // Over the end panel too, so the back key's question is always seen.
    objects.mQuitDialog = buildQuitDialog(table, [&gm] { gm.OkExite(); }, [&gm] { gm.dontQuit(); }).get<QuitDialog>();

    // The panel's button goes to the chooser, which is also given the node to show and hide.
    rcm.NetworkPenal = &networkPanel(table, [&rcm] { rcm.btn(); });
    // A callback lets the chooser leave the table without holding a GameManager of its own.
    rcm.exitTable = [&gm] { gm.exit(); };

    // The last visible layer to be added, so while it is on it covers the dialogs and the network
    // panel too.
    Node& loading = place(table, "Loading", {0, 0, 0}, L::SCREEN);
    Image& loadingBg = loading.add<Image>(Picture{}, L::LOADING_BG);
    // Takes pointer hits as well, so nothing underneath can be pressed during loading.
    loadingBg.raycastTarget = true;
    label(loading, "Label", "LOADING...", L::LOADING_FONT, {0, 0, 0}, L::LOADING_LABEL_SIZE, L::GOLD);
    loading.setActive(false);
    objects.Loading = &loading;
}

// The card templates, kept switched off, and the autoplayer.
void buildTemplatesAndAutoplay(TableBuild& b) {
    Node& table = b.table;
    GameManager& gm = b.gm;
    Deck& deck = *b.deck;
    Node& templates = table.addChild("CardTemplates");
    // An inactive parent keeps the template out of sight whatever its own state. Copies are put
    // under other parents, so they can show.
    templates.setActive(false);
    // The list holds a single template, and LastTrickView copies its front entry. That view was
    // built earlier but reads the list only when it first opens, by which time this has run.
    deck.mCardTemplates = {&Deck::buildCardTemplate(templates, "Card")};

    Autoplay& autoplay = table.add<Autoplay>();
    autoplay.mGameManager = &gm;
}

} // namespace

// b lasts just for this call, so anything wanted during play must be stored in gm.scene, the
// chooser or a component before it ends.
void buildOnlineGameScene(Node& root) {
    TableBuild b = buildTableController(root);
    buildFeltAndScores(b);
    buildSeats(b);
    buildSpots(b);
    buildChips(b);
    buildCards(b);
    buildTrump(b);
    buildEffects(b);
    buildKeyboardAndHint(b);
    buildSound(b);
    buildButtons(b);
    buildDialogs(b);
    buildResultDialogs(b);
    buildTableTurnTimer(b);
    buildLeaving(b);
    buildTemplatesAndAutoplay(b);
}

// Hands over the function under a name and builds nothing by itself.
void registerTableScenes() { Engine::instance().registerScene("OnlineGame", buildOnlineGameScene); }
