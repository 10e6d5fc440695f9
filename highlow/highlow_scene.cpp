/*
 * Builds the High-Low scene in code: a canvas with the screens and a "Controllers" node with the
 * game logic, wired together by raw pointers. buildControllers creates the managers and returns
 * them in a HighLowBuild; the later steps take that struct by reference, add their part of the
 * canvas and leave nodes in it for the steps after them. So the steps depend on their order, and
 * the order in which canvas children are made also decides what covers what. At run time the
 * buttons call into UIManager, PlayerNew or GameServicesManager, and the screens open and close
 * through clips registered on the UI animator.
 */
#include "highlow/highlow_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "ads/ad_reward_manager.h"
#include "ads/iron_inter.h"
#include "highlow/autoplay.h"
#include "highlow/card_views.h"
#include "highlow/dealer.h"
#include "highlow/feedback.h"
#include "highlow/game_manager_new.h"
#include "highlow/game_prefs.h"
#include "highlow/highlow_layout.h"
#include "highlow/rules.h"
#include "highlow/score_manager.h"
#include "highlow/ui_manager.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_util.h"
#include "platform/ui.h"
#include "presentation/balance_label.h"
#include "presentation/dialogs.h"
#include "presentation/keyboard_focus.h"
#include "presentation/screen_shake.h"
#include "presentation/sound_manager_new.h"
#include "presentation/scene_build.h"
#include "services/games_service.h"
#include "state/diamond_manager.h"
#include "state/wallet.h"

using namespace engine;
namespace L = highlow_layout;

namespace {

using scene_build::pic;
using scene_build::place;

// Every line of the scene shrinks to its box rather than spill out of it.
void fits(Text& t) { t.setFit(TextFit::Shrink, t.fontSize() * 0.6f); }

// Pictures keep their proportions by default, which is why the background and the panels switch
// preserveAspect off again to fill their boxes.
const scene_build::Pictures<Vec3> picture{.keepAspect = true};
// Same shrink rule as fits(): a 30-point label may go down to 0.6 of its size, 18. Texts that need
// another rule call setFit again after they are made.
const scene_build::Labels<Vec3> label{
    {.color = L::TEXT, .bold = true, .outline = L::SHADOW, .fit = TextFit::Shrink, .fitMinShare = 0.6f}};

// `fontSize` 0 keeps the size the button art picks for its height.
Node& button(Node& parent, const char* name, std::string_view art, const std::string& text, Vec3 pos, Vec2 size,
             std::function<void()> onClick, float fontSize = 0) {
    Node& b = dialog_art::makeButton(parent, name, std::string(art), text, pos, size, std::move(onClick));
    if (Node* l = b.find("Label")) {
        Text& t = *l->get<Text>();
        // The size has to be set before fits(), which works out the smallest size from the current
        // one: 28 gives 16.8.
        if (fontSize > 0) t.setFontSize(fontSize);
        // One line inside the button's rounded ends.
        l->setSize({size.x - 36, size.y});
        // The label box was narrowed by 36, 18 at each end, so a 250 wide guess button leaves 214
        // for its word. With wrapping off, a longer text has to shrink instead of breaking into a
        // second line.
        t.wrap = false;
        fits(t);
    }
    return b;
}

// One heart for the run's one life: the first wrong guess ends the run and takes it.
class LifeHeart : public ComponentOf<LifeHeart> {
public:
    // Set by buildLife after the component is added; show() does nothing while it is null.
    Node* heart = nullptr;
    LifeHeart() : ComponentOf(false) {}
    // A copy points at the same heart node as the original, so it needs its own heart assigned if
    // it is to switch another one.
    LifeHeart(const LifeHeart& o) : ComponentOf<LifeHeart>(o), heart(o.heart) {}
    void awake() override {
        // Both handlers capture this and are registered under it as owner, which is what lets
        // onDestroy take them out again.
        LivesManager::Dead.add({this, "Dead"}, [this](void*) { show(false); });
        GameManagerNew::ResetGameOnInit.add({this, "ResetGameOnInit"}, [this](void*) { show(true); });
    }
    void onDestroy() override {
        LivesManager::Dead.removeAll(this);
        GameManagerNew::ResetGameOnInit.removeAll(this);
    }
    // Clears the handlers once more in case onDestroy was not called, since the events outlive
    // this object and would otherwise call into freed memory.
    ~LifeHeart() override { onDestroy(); }

private:
    // Switches the heart and not the row this component sits on. The row follows the lives
    // animator's "Popup" flag, so the heart is visible only when the flag is set and the life is
    // still there.
    void show(bool v) {
        if (heart) heart->setActive(v);
    }
};

// A round button with an icon; `icon` may be empty.
Node& roundButton(Node& parent, const char* name, Vec3 pos, std::string_view icon, std::function<void()> onClick) {
    Node& b = picture(parent, name, L::ROUND, pos, L::ROUND_SIZE);
    b.add<Button>(std::move(onClick));
    // The three game service buttons pass an empty icon and so get no "Icon" child; a state
    // picture goes on the button's own Image instead, as buildMainMenu does with GS_OFF.
    if (!icon.empty()) picture(b, "Icon", icon, {0, 0, 0}, L::ICON_SIZE);
    return b;
}

// A full-screen layer that swallows taps, with a dimmed backdrop when asked.
Node& screen(Node& parent, const char* name, bool dim) {
    Node& s = place(parent, name, {0, 0, 0}, L::SCREEN);
    // The open and close clips fade the screen through this group; without it they would only
    // scale and switch the node.
    s.add<CanvasGroup>();
    // Only the dimmed form gets an Image that takes taps. GameOver and Splash ask for no dimming
    // and add their own Image for that.
    if (dim) s.add<Image>(Picture{}, L::DIM).raycastTarget = true;
    // Starts inactive; the Open clip is what activates it.
    s.setActive(false);
    return s;
}

Node& panel(Node& parent, const char* title, Vec2 size) {
    Node& p = picture(parent, "Panel", L::PANEL, {0, 0, 0}, size);
    // The dialog art is stretched to the requested size, so panels of different proportions can
    // share one picture.
    p.get<Image>()->preserveAspect = false;
    p.get<Image>()->raycastTarget = true;
    // The title's height is a share of the panel's height above its centre, so it stays on the
    // title bar at any panel size. The 120 taken off the width leaves 60 free on each side.
    dialog_art::makeText(p, "Title", title, 34, {0, size.y * dialog_art::kTitleBarCentre, 0}, {size.x - 120, 60},
                         dialog_art::kTitleColor, true);
    return p;
}

// Open and close clips of a screen: a short fade and settle.
void screenStates(Animator& anim, AnimBool flag, Node& target) {
    // Each flag's clips go on the layer of that flag, so one screen can close while another opens.
    // The clip names are the flag's name plus "Open" or "Close"; buildSweep writes the same
    // pattern out by hand.
    const int layer = animLayer(flag);
    // The animator sits on the controllers' node, so the Node passed to the clip is not the
    // screen. The clips ignore it and use this captured pointer, which must stay valid as long as
    // the animator can play them.
    Node* n = &target;
    anim.addState({std::string(animBoolName(flag)) + "Open", L::CLIP_SECONDS, false,
                   [n](Node&, float t) {
                       // Activation comes first because the screen is inactive before it opens.
                       // Over the clip alpha goes from 0 to 1 and scale from 0.96 to 1, so halfway
                       // it is half opaque at 0.98.
                       n->setActive(true);
                       if (auto* g = n->get<CanvasGroup>()) g->setAlpha(t);
                       const float s = 0.96f + 0.04f * t;
                       n->setLocalScale({s, s, 1});
                   }},
                  layer);
    anim.addState({std::string(animBoolName(flag)) + "Close", L::CLIP_SECONDS, false,
                   [n](Node&, float t) {
                       // Closing only fades and leaves the scale alone. The node is switched off
                       // at t = 1, so the clip has to reach its end for the screen to go away and
                       // stop taking taps.
                       if (auto* g = n->get<CanvasGroup>()) g->setAlpha(1 - t);
                       if (t >= 1) n->setActive(false);
                   }},
                  layer);
}

// Turns a bare name into an asset path: "14" becomes "highlow/cards/14.svg".
std::string cardPicture(const std::string& name) { return std::string(L::CARD_FOLDER) + name + ".svg"; }

// One card view: body, rank in the corner, suit in the middle; the "+N" spot above it.
Node& cardView(Node& parent, const char* name) {
    // Used for the template and for the pooled views alike. The three images get no picture here,
    // so a view is blank until a card is put on it. Body is added first so that rank and suit lie
    // over it.
    Node& card = place(parent, name, {0, 0, 0}, L::CARD_SIZE);
    card.add<CanvasGroup>();
    CardUI& ui = card.add<CardUI>();
    Node& body = place(card, "Body", {0, 0, 0}, L::CARD_SIZE);
    ui.cardImage = &body.add<Image>();
    Node& rank = place(card, "Rank", L::CARD_RANK_POS, L::CARD_RANK_SIZE);
    ui.rankImage = &rank.add<Image>();
    ui.rankImage->preserveAspect = true;
    Node& suit = place(card, "Suit", L::CARD_SUIT_POS, L::CARD_SUIT_SIZE);
    ui.suitImage = &suit.add<Image>();
    // An empty node that only marks a place, 120 above the card's centre; it moves along with the
    // card.
    ui.scorePopupPos = &place(card, "PopupPos", L::CARD_POPUP_POS);
    return card;
}

// Holds the two video grants while the screens live.
class VideoGrants : public ComponentOf<VideoGrants> {
public:
    // Must be set before the component wakes: awake returns without registering anything when it
    // is null.
    UIManager* ui = nullptr;
    VideoGrants() : ComponentOf(false) {}
    // Copies only the pointer. The grant handles start empty in the copy, which registers its own
    // when it wakes.
    VideoGrants(const VideoGrants& o) : ComponentOf<VideoGrants>(o), ui(o.ui) {}
    void awake() override {
        if (!ui) return;
        // The local copy lets the lambdas capture the UIManager itself and not this component.
        UIManager* u = ui;
        play_ = AdRewardManager::registerGrant(AdRewardManager::kPlayHighLow, [u] { u->AdsCallback(); });
        double_ = AdRewardManager::registerGrant(AdRewardManager::kDubbleCoinHighlow, [u] { u->Dubblecoin(); });
    }
    void onDestroy() override {
        // The registered lambdas hold a raw UIManager pointer, so the grants are given up together
        // with the screens they call into.
        play_.reset();
        double_.reset();
    }

private:
    AdRewardManager::GrantHandle play_, double_;
};

// Given to UIManager as its way to ask for a video. The two placement names are the ones
// VideoGrants registers under, so request and reward meet by name; another name does nothing.
void requestVideo(const std::string& placement) {
    AdRewardManager& ads = AdRewardManager::create();
    if (placement == AdRewardManager::kPlayHighLow) ads.PlayHighLow();
    else if (placement == AdRewardManager::kDubbleCoinHighlow) ads.DubbleCoinHighlow();
}

// The scene's controllers and what every part of the screen hands on to the next.
struct HighLowBuild {
    // The references are bound by position in buildControllers' return list, so a member added or
    // moved here must be added or moved there too.
    Node& canvas;
    Node& ctl;
    Diamond_Manager& diamonds;
    GameServicesManager& services;
    SoundManagerNew& sfx;
    GameManagerNew& gm;
    Dealer& dealer;
    PlayerNew& player;
    LivesManager& lives;
    Animator& livesAnim;
    UIManager& ui;
    Animator& anim;
    // These pointers start null and are filled along the way: bar by buildTopBar, play by
    // buildPlayCounters, hand by buildHand, higher and lower by buildGuessButtons, playButton by
    // buildMainMenu. Later steps dereference them without a check.
    Node* bar = nullptr;
    Node* play = nullptr;
    HandUI* hand = nullptr;
    Node* higher = nullptr;
    Node* lower = nullptr;
    Node* playButton = nullptr;

    // A button's action, after the menu's click.
    std::function<void()> click(std::function<void()> f) const {
        // The lambda takes the sound manager's pointer and not this, because the HighLowBuild is a
        // local of buildHighLowScene and is gone by the time a button is tapped.
        SoundManagerNew* s = &sfx;
        return [s, f = std::move(f)] {
            s->ButtonClick();
            f();
        };
    }
};

// The controllers, in the order they wake: the wallet and the services first.
HighLowBuild buildControllers(Node& root) {
    Node& hl = root.addChild("HighLow");
    hl.setSize(L::SCREEN);
    Node& canvas = place(hl, "Canvas", {0, 0, 0}, L::SCREEN);
    Node& ctl = hl.addChild("Controllers");

    GamePrefs& prefs = ctl.add<GamePrefs>();
    Diamond_Manager& diamonds = ctl.add<Diamond_Manager>();
    CardSpriteManager& sprites = ctl.add<CardSpriteManager>();
    for (const char* n : {"card_front", "card_back", "Spades", "Hearts", "Diamonds", "Clubs"})
        sprites.sprites.push_back(Picture::asset(cardPicture(n)));
    // Thirteen rank pictures, 2 to 14, after the six named ones, nineteen in all. The rank number
    // is the picture's name, so the files have to be called "2.svg" to "14.svg".
    for (int r = 2; r <= 14; ++r) sprites.sprites.push_back(Picture::asset(cardPicture(std::to_string(r))));
    GPGSManager& gpgs = ctl.add<GPGSManager>();
    gpgs.gsEnabled = pic(L::GS_ON);
    gpgs.gsDisabled = pic(L::GS_OFF);
    gpgs.lbEnabled = pic(L::LB_ON);
    gpgs.lbDisabled = pic(L::LB_OFF);
    gpgs.achEnabled = pic(L::ACH_ON);
    gpgs.achDisabled = pic(L::ACH_OFF);
    GameServicesManager& services = ctl.add<GameServicesManager>();
    services.followGameOver(GameManagerNew::GameOver);
    ctl.add<GCManager>();

    Node& sound = ctl.addChild("Sound");
    SoundManagerNew& sfx = sound.add<SoundManagerNew>();
    sfx.source = &sound.addChild("Source1").add<AudioSource>();
    sfx.source2 = &sound.addChild("Source2").add<AudioSource>();
    sfx.source3 = &sound.addChild("Source3").add<AudioSource>();
    sfx.dealCard = AudioClip::asset(std::string(L::DEAL_CARD));
    sfx.menuButtonPress = AudioClip::asset(std::string(L::MENU_BUTTON));
    sfx.menuSwitch = AudioClip::asset(std::string(L::MENU_SWITCH));
    sfx.levelUp = AudioClip::asset(std::string(L::LEVEL_UP));
    sfx.gameOver = AudioClip::asset(std::string(L::GAME_OVER));
    sfx.achievement = AudioClip::asset(std::string(L::ACHIEVEMENT));
    sfx.pointEarned = AudioClip::asset(std::string(L::POINT_EARNED));
    // Ties an event to a clip by pointer to member, so the manager's clip fields and these events
    // are matched in this one place.
    sfx.playOn(GameManagerNew::PlayerCorrectAnswer, &SoundManagerNew::pointEarned);
    // Every death raises the game over twice: its clip starts once.
    sfx.playOn(GameManagerNew::GameOver, &SoundManagerNew::gameOver, true);
    sfx.playOn(GameManagerNew::LvlCompleted, &SoundManagerNew::levelUp);

    GameManagerNew& gm = ctl.add<GameManagerNew>();
    // The same switch also turns on the hand's devKeys in buildHand.
    gm.devCheats = HighLowAutoplay::sDevCheats;
    Dealer& dealer = ctl.add<Dealer>();
    PlayerNew& player = ctl.add<PlayerNew>();
    ScoreManager& scorer = ctl.add<ScoreManager>();
    // The lives get a node and an animator of their own, which keeps their "Popup" flag apart from
    // AnimBool::Popup, the pause screen's flag on the UI animator.
    Node& livesNode = ctl.addChild("Lives");
    Animator& livesAnim = livesNode.add<Animator>();
    LivesManager& lives = livesNode.add<LivesManager>();
    lives._animator = &livesAnim;
    UIManager& ui = ctl.add<UIManager>();
    // The shared animator for the screens: screenStates and buildSweep register their clips on it.
    Animator& anim = ctl.add<Animator>();
    ui._animator = &anim;
    ui._startGameDelay = L::START_GAME_DELAY;
    ui.gm = &gm;
    ui.lives = &lives;
    ui.requestVideo = requestVideo;
    ScreenShake& shake = ctl.add<ScreenShake>();
    shake._canvas = &canvas;
    shake._shakeAmount = L::SHAKE_AMOUNT;
    shake._duration = L::SHAKE_SECONDS;

    // The controllers refer to each other, so they are linked only once all of them exist. The
    // hand, pool, feedback and game-over fields are filled by later steps.
    gm.dealer = &dealer;
    gm.ui = &ui;
    gm.prefs = &prefs;
    gm.services = &services;
    gm.lives = &lives;
    dealer.ui = &ui;
    scorer.dealer = &dealer;
    scorer.lives = &lives;
    // The order must match the struct's members. The prefs, the sprites, the scorer and the shake
    // are left out because no later step needs them.
    return {canvas, ctl, diamonds, services, sfx, gm, dealer, player, lives, livesAnim, ui, anim};
}

// The background and the always-shown bar.
void buildTopBar(HighLowBuild& b) {
    Node& canvas = b.canvas;
    Diamond_Manager& diamonds = b.diamonds;
    UIManager& ui = b.ui;
    picture(canvas, "Background", L::BACKGROUND, {0, 0, 0}, L::SCREEN).get<Image>()->preserveAspect = false;
    // Added after the background, so it lies over it; buildMainMenu later moves it up above the
    // menu.
    Node& bar = canvas.addChild("TopBar");
    b.bar = &bar;
    picture(bar, "DiamondIcon", L::DIAMOND, L::DIAMONDS_POS, {40, 40});
    // The box is placed by its centre: 410 + 30 + 90 = 530, so the left-aligned digits start at
    // 440, ten units right of the 40 wide icon. The text starts from the stored balance.
    Text& diamondText = label(bar, "DiamondText", engine::groupDigits(wallet::readInt(wallet::keys::Daimond)), 28, L::DIAMONDS_POS + Vec3{30 + L::BALANCE_LABEL_SIZE.x / 2, 0, 0},
                              L::BALANCE_LABEL_SIZE, L::GOLD, Align::Left);
    // Replaces the label's usual rule: a long balance shrinks to 14 and is then cut with an
    // ellipsis.
    diamondText.setFit(engine::TextFit::ShrinkThenEllipsis, 14);
    // The diamond manager and the UI manager share this one text, so either of them can change
    // what it shows.
    diamonds.Daimontxt = &diamondText;
    ui.Daimontxt = &diamondText;
}

// The play screen: the deck and its counters.
void buildPlayCounters(HighLowBuild& b) {
    Node& canvas = b.canvas;
    GameManagerNew& gm = b.gm;
    UIManager& ui = b.ui;
    Animator& anim = b.anim;
    // Not dimmed, so the background stays bright and the layer itself takes no taps.
    Node& play = screen(canvas, "InGame", false);
    b.play = &play;
    screenStates(anim, AnimBool::InGame, play);
    // DECK_POS is measured from the hand, so the hand's position is added: -40 - 460 = -500 across
    // and 10 + 10 = 20 up. That puts the picture exactly where the flights start.
    picture(play, "Deck", L::DECK, L::HAND_POS + L::DECK_POS, L::DECK_SIZE);
    Text& cardsLeft = label(play, "CardsLeft", "0", 24, L::CARDS_LEFT_POS, {200, 34}, L::TEXT);
    label(play, "CardsLeftCaption", "CARDS LEFT", 16, L::CARDS_LEFT_POS + Vec3{0, -28, 0}, {200, 24}, L::GOLD);
    ui._cardsLeftTxt = &cardsLeft;
    label(play, "ScoreCaption", "SCORE", 16, L::SCORE_POS + Vec3{0, 24, 0}, {160, 24}, L::GOLD);
    ui._scoreTxt = &label(play, "Score", "0", 30, L::SCORE_POS, {160, 40});
    picture(play, "TrophyIcon", L::TROPHY, L::HIGHSCORE_POS + Vec3{-70, 0, 0}, {34, 34});
    label(play, "HighscoreCaption", "BEST", 16, L::HIGHSCORE_POS + Vec3{0, 24, 0}, {160, 24}, L::GOLD);
    ui._highscoreTxt = &label(play, "Highscore", "0", 30, L::HIGHSCORE_POS, {160, 40});
    picture(play, "CoinIcon", L::COIN, L::WINNINGS_POS + Vec3{-80, 0, 0}, {34, 34});
    label(play, "WinningsCaption", "WON", 16, L::WINNINGS_POS + Vec3{0, 24, 0}, {160, 24}, L::GOLD);
    // The winnings text belongs to the game manager, while the cards left, score and best texts
    // belong to the UI manager.
    gm.counttxt = &label(play, "Winnings", "0", 30, L::WINNINGS_POS, {160, 40}, L::GOLD);
}

// The hand: views fly from the deck into the pile.
void buildHand(HighLowBuild& b) {
    Node& ctl = b.ctl;
    GameManagerNew& gm = b.gm;
    Dealer& dealer = b.dealer;
    Node& play = *b.play;
    Node& handNode = place(play, "Hand", L::HAND_POS);
    HandUI& hand = handNode.add<HandUI>();
    b.hand = &hand;
    // Start and end are in the hand's own units: cards leave from the deck and land around the
    // hand's origin.
    hand._startPos = L::DECK_POS;
    hand._endPos = {0, 0, 0};
    hand._rotationOffset = L::TWIST_DEGREES;
    hand._minRotationOffset = L::MIN_TWIST_APART;
    hand._positionOffset = L::SCATTER;
    hand._lerpDuration = L::FLIGHT_SECONDS;
    hand._animcurve = Ease::OutSine;
    // The pile is a node of its own below the hand, so the sweep can slide it away and put it back
    // while the hand stays in place.
    hand._cardPile = &handNode.addChild("Pile");
    hand.devKeys = HighLowAutoplay::sDevCheats;
    gm.hand = &hand;
    dealer.hand = &hand;

    Node& poolNode = ctl.addChild("Pool");
    // Waiting views are parked under an inactive node, which hides them without switching each one
    // off.
    poolNode.setActive(false);
    CardPool& pool = ctl.add<CardPool>();
    pool.poolParent = &poolNode;
    pool._cardFadeTime = L::CARD_FADE_SECONDS;
    pool.hand = &hand;
    hand.pool = &pool;
    dealer.pool = &pool;
    Node& templates = ctl.addChild("Templates");
    // The template stays active itself but hangs under an inactive holder, so it does not show on
    // the table.
    templates.setActive(false);
    pool.cardUITemplate = &cardView(templates, "CardTemplate");
    // The views are made up front as Card0 to Card7 and listed by their CardUI.
    for (int i = 0; i < L::POOLED_VIEWS; ++i)
        pool.cardPool.push_back(cardView(poolNode, ("Card" + std::to_string(i)).c_str()).get<CardUI>());
}

// The guess buttons and pause.
void buildGuessButtons(HighLowBuild& b) {
    PlayerNew& player = b.player;
    UIManager& ui = b.ui;
    Node& play = *b.play;
    // The guess buttons skip click(), so a guess does not play the menu sound. player is a
    // reference, so capturing it binds the controller itself and stays valid after this function
    // returns.
    Node& higher = button(play, "HigherButton", L::BUTTON_UP, "HIGHER", L::HIGHER_POS, L::GUESS_SIZE, [&player] { player.Higher(); });
    Node& lower = button(play, "LowerButton", L::BUTTON_DOWN, "LOWER", L::LOWER_POS, L::GUESS_SIZE, [&player] { player.Lower(); });
    // The size is changed after button() has set the shrink rule, so the smallest size still comes
    // from the size the art picked.
    for (Node* b : {&higher, &lower}) b->find("Label")->get<Text>()->setFontSize(36);
    higher.add<KeyShortcut>().keys = {"Up", "H"};
    lower.add<KeyShortcut>().keys = {"Down", "L"};
    // Shares its handler with the on-screen back button made in buildBackAndPanels.
    roundButton(play, "PauseButton", L::PAUSE_POS, L::ICON_PAUSE, b.click([&ui] { ui.OnBackButtonPress(); }));
    b.higher = &higher;
    b.lower = &lower;
}

// The run's one life, shown while the lives animator's "Popup" is set.
void buildLife(HighLowBuild& b) {
    Animator& livesAnim = b.livesAnim;
    Node& play = *b.play;
    Node& heartsRow = place(play, "Lives", L::LIVES_POS);
    LifeHeart& life = heartsRow.add<LifeHeart>();
    life.heart = &picture(heartsRow, "Heart", L::HEART, {0, 0, 0}, L::HEART_SIZE);
    heartsRow.setActive(false);
    // The whole row follows the flag at once, with no fade. It is switched off above to match a
    // flag that is not yet set.
    livesAnim.transitions = [&heartsRow](Animator& a) { heartsRow.setActive(a.getBool("Popup")); };
}

// Combo lamps: five for the extra life, five more for double score.
void buildCombo(HighLowBuild& b) {
    Node& ctl = b.ctl;
    Node& play = *b.play;
    Node& combo = place(play, "Combo", L::COMBO_POS);
    ComboUI& comboUI = ctl.add<ComboUI>();
    comboUI._comboPointOn = pic(L::LAMP_ON);
    comboUI._comboPointOff = pic(L::LAMP_OFF);
    // Ten lamps in one row, 44 apart and centred on the combo node: these sit at (i - 4.5) * 44,
    // from -198 to -22, and the second five at (i + 0.5) * 44, from 22 to 198.
    for (int i = 0; i < 5; ++i)
        comboUI._lifePoints.push_back(
            picture(combo, ("Lamp" + std::to_string(i)).c_str(), L::LAMP_OFF, {(i - 4.5f) * L::LAMP_GAP, 0, 0}, L::LAMP_SIZE)
                .get<Image>());
    // The second five hang under a parent of their own so they can appear together; it sits at the
    // combo's origin, so both halves share one scale of positions.
    Node& second = place(combo, "Double", {0, 0, 0});
    for (int i = 0; i < 5; ++i)
        comboUI._scorePoints.push_back(
            picture(second, ("Lamp" + std::to_string(i + 5)).c_str(), L::LAMP_OFF, {(i + 0.5f) * L::LAMP_GAP, 0, 0},
                    L::LAMP_SIZE)
                .get<Image>());
    second.setActive(false);
    comboUI._scorePointsParent = &second;
    // Index 0 is the extra life and index 1 the double score, the same order as the two groups of
    // lamps.
    comboUI._popupSprites = {pic(L::POPUP_LIFE), pic(L::POPUP_DOUBLE)};
    Node& comboPopup = picture(play, "ComboPopup", L::POPUP_LIFE, L::COMBO_POPUP_POS, L::COMBO_POPUP_SIZE);
    // Hidden by alpha and not by setActive, because the Show clip changes only scale and alpha and
    // would not switch the node on.
    comboPopup.add<CanvasGroup>().setAlpha(0);
    comboUI._popupImage = comboPopup.get<Image>();
    Animator& comboAnim = comboPopup.add<Animator>();
    comboAnim.addState({"Show", L::COMBO_POPUP_SECONDS, false, [](Node& n, float t) {
                            // Grows from 0.6 to full size in the first fifth of the clip, 0.24 of
                            // 1.2 seconds. It then stays opaque until t = 0.75 and fades out: at t
                            // = 0.9 alpha is 0.4.
                            const float s = t < 0.2f ? 0.6f + 2.f * t : 1.f;
                            n.setLocalScale({s, s, 1});
                            if (auto* g = n.get<CanvasGroup>()) g->setAlpha(t < 0.75f ? 1.f : (1 - t) / 0.25f);
                        }});
    comboUI._animator = &comboAnim;
}

// "+N" over the newest card: two texts so a second can rise while the first still shows.
void buildScorePopups(HighLowBuild& b) {
    Node& ctl = b.ctl;
    HandUI& hand = *b.hand;
    Node& play = *b.play;
    Node& popups = place(play, "ScorePopups", {0, 0, 0});
    ScoreUI& scoreUI = ctl.add<ScoreUI>();
    scoreUI.color_1 = L::POPUP_1;
    scoreUI.color_2 = L::POPUP_2;
    scoreUI.color_3 = L::POPUP_3;
    scoreUI.hand = &hand;
    scoreUI.showLength = L::POPUP_SECONDS;
    Animator& popupAnim = popups.add<Animator>();
    Text* texts[2];
    for (int i = 0; i < 2; ++i) {
        // The holder gives the popup its place and the text moves inside it. The clip overwrites
        // the text's local position, so a popup must be moved by its holder.
        Node& holder = place(popups, i == 0 ? "Popup1" : "Popup2", {0, 0, 0});
        Text& t = label(holder, "Text", "", 46, {0, 0, 0}, {160, 60});
        t.node().add<CanvasGroup>().setAlpha(0);
        texts[i] = &t;
        Node* tn = &t.node();
        // Both clips are called "Show" but lie on layers 0 and 1, which lets the two popups play
        // at overlapping times. Each captures its own text node by value.
        popupAnim.addState({"Show", L::POPUP_SECONDS, false,
                            [tn](Node&, float p) {
                                // Rises 70 units in all. Alpha stays full until p = 0.6 and then
                                // falls evenly to 0, so at p = 0.8 the text is 56 up and half
                                // faded.
                                tn->setLocalPosition({0, L::POPUP_RISE * p, 0});
                                if (auto* g = tn->get<CanvasGroup>()) g->setAlpha(p < 0.6f ? 1.f : (1 - p) / 0.4f);
                            }},
                           i);
    }
    scoreUI._animator = &popupAnim;
    // The first text is animated by layer 0 and the second by layer 1; swapping them here would
    // play the clip on the wrong text.
    scoreUI._popupText_1 = texts[0];
    scoreUI._popupText_2 = texts[1];
}

// The sweep: the pile slides off to the right.
void buildSweep(HighLowBuild& b) {
    Animator& anim = b.anim;
    HandUI& hand = *b.hand;
    // Taken from the hand now, so buildHand has to have made the pile already.
    Node* pile = hand._cardPile;
    // The square makes the pile start slowly: 225 units at half time, 900 at the end. From the
    // hand's x of -40 that reaches 860, well past the screen edge at 640.
    anim.addState({"MoveCardpileOpen", L::SWEEP_SECONDS, false,
                   [pile](Node&, float t) { pile->setLocalPosition({900 * t * t, 0, 0}); }},
                  animLayer(AnimBool::MoveCardpile));
    // Ignores t and sets the pile back at the origin at once, so there is no slide back across the
    // table.
    anim.addState({"MoveCardpileClose", 0.01, false, [pile](Node&, float) { pile->setLocalPosition({0, 0, 0}); }},
                  animLayer(AnimBool::MoveCardpile));
}

// The level intro.
void buildLevelIntro(HighLowBuild& b) {
    Node& canvas = b.canvas;
    Node& ctl = b.ctl;
    GameManagerNew& gm = b.gm;
    Dealer& dealer = b.dealer;
    UIManager& ui = b.ui;
    Animator& anim = b.anim;
    Node& intro = screen(canvas, "Feedback", true);
    screenStates(anim, AnimBool::Feedback, intro);
    Node& introPanel = panel(intro, "GET READY", {760, 470});
    Feedback& feedback = ctl.add<Feedback>();
    feedback._cardBack = pic(L::SLOT_BACK);
    feedback._cardFront = pic(L::SLOT_FRONT);
    label(introPanel, "LevelCaption", "LEVEL", 30, {-120, 110, 0}, {200, 44}, L::GOLD);
    feedback._lvlValue = &label(introPanel, "LevelValue", "1", 44, {60, 110, 0}, {120, 50});
    // Decides which index stands for which suit: _cardImages and _suitImages are filled in step,
    // so index i is the same suit in both.
    const char* suitNames[4] = {"Spades", "Hearts", "Diamonds", "Clubs"};
    for (int i = 0; i < 4; ++i) {
        // Slots stand 130 apart around the centre, at -195, -65, 65 and 195. At 100 wide they
        // leave gaps of 30.
        Node& slot = picture(introPanel, (std::string("Slot") + suitNames[i]).c_str(), L::SLOT_BACK,
                             {(i - 1.5f) * 130, -5, 0}, {100, 140});
        feedback._cardImages.push_back(slot.get<Image>());
        Node& s = picture(slot, "Suit", cardPicture(suitNames[i]), {0, 0, 0}, {62, 62});
        // The slot starts on its back with the suit hidden above it.
        s.setActive(false);
        feedback._suitImages.push_back(s.get<Image>());
    }
    // Right-aligned against the left-aligned caption: the number ends at -72 + 60 = -12 and the
    // word starts at 84 - 70 = 14, so the gap stays the same for one digit or two.
    feedback._cardsValue = &label(introPanel, "CardsValue", "13", 34, {-72, -115, 0}, {120, 44}, L::GOLD, Align::Right);
    label(introPanel, "CardsCaption", "CARDS", 30, {84, -115, 0}, {140, 44}, L::TEXT, Align::Left);
    feedback._skipButton = &button(introPanel, "SkipButton", L::BLUE, "SKIP", {0, -190, 0}, {200, 66},
                                   b.click([&ui] { ui.DisableFeedback(); }));
    feedback.dealer = &dealer;
    gm.feedback = &feedback;
    dealer.feedback = &feedback;
    AchievementManager& achievements = ctl.add<AchievementManager>();
    // Points at the dealer's own hand member, so it follows the dealer's cards and is valid only
    // while the dealer lives.
    achievements.hand = &dealer.dealerHand;
}

// Game over: beside the losing card, which stays in sight undimmed; the layer still takes every tap.
void buildGameOver(HighLowBuild& b) {
    Node& canvas = b.canvas;
    GameManagerNew& gm = b.gm;
    UIManager& ui = b.ui;
    Animator& anim = b.anim;
    Node& over = screen(canvas, "GameOver", false);
    over.add<Image>(Picture{}, Color{0, 0, 0, 0}).raycastTarget = true;
    screenStates(anim, AnimBool::GameOver, over);
    Node& overPanel = panel(over, "GAME OVER", L::GAME_OVER_SIZE);
    // Centred at 360 and 520 wide, the panel covers 100 to 620. A card at the hand's centre ends
    // at -40 + 66 = 26, so it stays clear even with its scatter.
    overPanel.setLocalPosition(L::GAME_OVER_POS);
    gm.recivetxt = &label(overPanel, "Recive", "", 30, {0, 120, 0}, {460, 44});
    gm.counttxtnew = &label(overPanel, "Count", "", 38, {0, 72, 0}, {460, 54}, L::GOLD);
    Text& refusal = label(overPanel, "Refusal", "", 20, {0, 22, 0}, {470, 56});
    // A refusal may run over several lines at its full size, so wrapping goes on and the label's
    // shrinking goes off. It stays hidden until there is something to say.
    refusal.wrap = true;
    refusal.setFit(TextFit::None);
    refusal.node().setActive(false);
    ui._tryAgainRefusal = &refusal;
    const Vec2 wide{380, 76};
    // Try again and collect share the spot at y = -45, and their video versions share y = -130, so
    // only one pair may be active at a time. The game manager holds three of these buttons and the
    // UI manager the fourth, so a change to the switching touches both.
    gm.btntryagain = &button(overPanel, "TryAgainButton", L::GREEN, "TRY AGAIN: 2 DIAMONDS", {0, -45, 0}, wide,
                             b.click([&ui] { ui.EnableInGame(); }), 28);
    Node& videoAgain = button(overPanel, "VideoTryAgainButton", L::GOLD_BUTTON, "TRY AGAIN: VIDEO", {0, -130, 0},
                              wide, b.click([&ui] { ui.ADPlayGame(); }), 28);
    gm.btncollect = &button(overPanel, "CollectButton", L::GREEN, "COLLECT", {0, -45, 0}, wide,
                            b.click([&ui] { ui.Home(); }), 28);
    gm.btndubblecollect = &button(overPanel, "DoubleCollectButton", L::GOLD_BUTTON, "COLLECT x2 (VIDEO)",
                                  {0, -130, 0}, wide, b.click([&ui] { ui.Dubblecoin_watchad(); }), 28);
    ui._videoTryAgain = &videoAgain;
    // Keeps the node and not the text, as the wording is fixed and the note is only shown or
    // hidden.
    ui._winningsNote = &label(overPanel, "Note", "Already added to your chips.", 20, {0, -190, 0}, {460, 30}).node();
}

// The pause panel.
void buildPause(HighLowBuild& b) {
    Node& canvas = b.canvas;
    UIManager& ui = b.ui;
    Animator& anim = b.anim;
    Node& pause = screen(canvas, "Popup", true);
    screenStates(anim, AnimBool::Popup, pause);
    Node& pausePanel = panel(pause, "PAUSED", {600, 400});
    button(pausePanel, "ResumeButton", L::GREEN, "RESUME", {0, 20, 0}, {300, 80}, b.click([&ui] { ui.DisablePopup(); }));
    button(pausePanel, "MenuButton", L::BLUE, "MENU", {0, -90, 0}, {300, 80}, b.click([&ui] { ui.EnableMainMenu(); }));
}

// The main menu.
void buildMainMenu(HighLowBuild& b) {
    Node& canvas = b.canvas;
    GameServicesManager& services = b.services;
    UIManager& ui = b.ui;
    Animator& anim = b.anim;
    Node& bar = *b.bar;
    // The bar is moved to the menu's place among the canvas children, which puts it above the menu
    // and the screens made before it. Screens made after this step still cover the bar.
    Node& menu = screen(canvas, "MainMenu", true);
    screenStates(anim, AnimBool::MainMenu, menu);
    // The diamonds stay bright over the menu's dimming: the price on it is paid from them.
    bar.setSiblingIndex(menu.siblingIndex());
    picture(menu, "Logo", L::LOGO, {0, 210, 0}, {560, 170});
    // What the winnings of a run will be added to.
    picture(menu, "ChipsIcon", L::COIN, L::MENU_CHIPS_POS, {40, 40});
    // The same offsets as the diamond balance: the box is centred at 150 + 30 + 90 = 270 and ends
    // at 360, short of the diamond icon, which starts at 390.
    Text& chipsText = label(menu, "ChipsText", engine::groupDigits(wallet::readInt(wallet::keys::chips)), 28, L::MENU_CHIPS_POS + Vec3{30 + L::BALANCE_LABEL_SIZE.x / 2, 0, 0},
                            L::BALANCE_LABEL_SIZE, L::GOLD, Align::Left);
    chipsText.setFit(engine::TextFit::ShrinkThenEllipsis, 14);
    chipsText.node().add<BalanceLabel>().text = &chipsText;
    Text& price = label(menu, "Price", "", 26, {0, 95, 0}, {900, 40});
    ui.Diamond_dis_txt = &price;
    // The 500 chips are written out as plain text and not taken from the rules, so a change to the
    // reward has to be repeated here.
    label(menu, "Rules",
          "Guess whether the next card ranks higher or lower. Each right guess wins 500 chips. One wrong guess ends "
          "the run.",
          20, {0, 45, 0}, {860, 60}).wrap = true;
    // The price is plain text too; it also stands on the TRY AGAIN button in buildGameOver.
    b.playButton = &button(menu, "PlayButton", L::GREEN, "PLAY: 2 DIAMONDS", {-200, -40, 0}, {380, 92},
                              b.click([&ui] { ui.EnableInGame(); }));
    button(menu, "VideoButton", L::GOLD_BUTTON, "PLAY: VIDEO", {200, -40, 0}, {380, 92}, b.click([&ui] { ui.ADPlayGame(); }));
    for (const char* b : {"PlayButton", "VideoButton"}) menu.find(b)->find("Label")->get<Text>()->setFontSize(32);
    button(menu, "GetDiamondsButton", L::BLUE, "GET DIAMONDS", {0, -150, 0}, {300, 72}, b.click([&ui] { ui.EnableUpsell(); }));
    roundButton(menu, "HomeButton", {-590, 300, 0}, L::HOME, b.click([&ui] { ui.MainHome(); }));
    Node& soundButton = roundButton(menu, "SoundButton", {-230, -270, 0}, L::SOUND_ON, b.click([&ui] { ui.ToggleMuteButton(); }));
    // Lies over the sound-on icon at the same size, so muting only needs this node switched on.
    // The vibration button uses a slash in the same way.
    ui._muteIcon = &picture(soundButton, "Muted", L::SOUND_OFF, {0, 0, 0}, L::ICON_SIZE);
    ui._muteIcon->setActive(false);
    Node& vibButton = roundButton(menu, "VibrationButton", {-130, -270, 0}, L::ICON_VIBRATE,
                                  b.click([&ui] { ui.ToggleVibrationButton(); }));
    ui._vibrationMuteIcon = &picture(vibButton, "Off", L::ICON_SLASH, {0, 0, 0}, L::ICON_SIZE);
    ui._vibrationMuteIcon->setActive(false);
    services.gameServiceButton = &roundButton(menu, "GameServiceButton", {130, -270, 0}, "",
                                              b.click([&services] { services.ToggleSignInOut(); }));
    // Starts with the signed-out look on the button's own Image, in place of the round art.
    services.gameServiceButton->get<Image>()->setPicture(pic(L::GS_OFF));
    services.leaderboardsButton = &roundButton(menu, "LeaderboardButton", {230, -270, 0}, "",
                                               b.click([&services] { services.ShowLeaderboard(); }));
    services.achievementsButton = &roundButton(menu, "AchievementsButton", {330, -270, 0}, "",
                                               b.click([&services] { services.ShowAchievements(); }));
}

// The offer panel.
void buildOffer(HighLowBuild& b) {
    Node& canvas = b.canvas;
    UIManager& ui = b.ui;
    Animator& anim = b.anim;
    // Made after the bar was moved, so its dimming also covers the diamonds.
    Node& offer = screen(canvas, "Upsell", true);
    screenStates(anim, AnimBool::Upsell, offer);
    Node& offerPanel = panel(offer, "GET DIAMONDS", {760, 470});
    Node& offerText = dialog_art::makeText(offerPanel, "Text",
                                           "Diamonds come from the lobby: the free spin wheel, the scratch card and the "
                                           "free-diamond video. Or watch a video here to play one game.",
                                           26, {0, 30, 0}, {620, 160});
    offerText.get<Text>()->wrap = true;
    button(offerPanel, "VideoButton", L::GOLD_BUTTON, "WATCH VIDEO", {-150, -130, 0}, {260, 76},
           b.click([&ui] { ui.ADPlayGame(); }));
    button(offerPanel, "CloseButton", L::RED, "CLOSE", {150, -130, 0}, {220, 76}, b.click([&ui] { ui.DisableUpsell(); }));
}

// The on-screen back button, the card-picture panel, splash and loading.
void buildBackAndPanels(HighLowBuild& b) {
    Node& canvas = b.canvas;
    Node& ctl = b.ctl;
    UIManager& ui = b.ui;
    Animator& anim = b.anim;
    Node& back = roundButton(canvas, "BackButton", {590, -300, 0}, L::HOME, b.click([&ui] { ui.OnBackButtonPress(); }));
    // This button does not come from screen(), so it needs its own CanvasGroup for screenStates to
    // fade it.
    back.add<CanvasGroup>();
    back.setActive(false);
    screenStates(anim, AnimBool::BackButton, back);

    Node& pictures = screen(canvas, "CardPicturePanel", true);
    HighLowManager& hlm = ctl.add<HighLowManager>();
    // Rank r lands at index r - 2: the 2 at index 0 and the 14 at index 12.
    for (int r = 2; r <= 14; ++r) hlm.Card.push_back(Picture::asset(cardPicture(std::to_string(r))));
    hlm.randomImage = picture(pictures, "Random", cardPicture("card_back"), {-120, 0, 0}, L::CARD_SIZE).get<Image>();
    hlm.Openimg = picture(pictures, "Open", cardPicture("card_back"), {120, 0, 0}, L::CARD_SIZE).get<Image>();
    hlm.winloss = &label(pictures, "Result", "", 40, {0, 160, 0}, {400, 60});

    Node& splash = screen(canvas, "Splash", false);
    // An opaque backdrop in place of the usual dimming, so nothing behind shows, and taps stop
    // here.
    splash.add<Image>(Picture{}, L::LOADING_BG).raycastTarget = true;
    picture(splash, "Logo", L::LOGO, {0, 40, 0}, {560, 170});
    label(splash, "Label", "LOADING...", 30, {0, -110, 0}, {400, 50}, L::GOLD);
    screenStates(anim, AnimBool::UpsellLoading, splash);

    // Built with place() and given no clips, so it appears and disappears at once through
    // setActive. As the last child of the canvas it covers everything else; a screen added after
    // it would lie on top.
    Node& loading = place(canvas, "Loading", {0, 0, 0}, L::SCREEN);
    loading.add<Image>(Picture{}, L::LOADING_BG).raycastTarget = true;
    label(loading, "Label", "LOADING...", 30, {0, 0, 0}, {400, 50}, L::GOLD);
    loading.setActive(false);
    ui.Loading = &loading;
}

// The video grants and the autoplayer, which drives the screens built above.
void buildAutoplay(HighLowBuild& b) {
    Node& ctl = b.ctl;
    GameManagerNew& gm = b.gm;
    Dealer& dealer = b.dealer;
    PlayerNew& player = b.player;
    UIManager& ui = b.ui;
    Node& higher = *b.higher;
    Node& lower = *b.lower;
    Node& playButton = *b.playButton;
    ctl.add<VideoGrants>().ui = &ui;

    HighLowAutoplay& autoplay = ctl.add<HighLowAutoplay>();
    autoplay.ui = &ui;
    autoplay.gm = &gm;
    autoplay.dealer = &dealer;
    autoplay.player = &player;
    autoplay.playButton = &playButton;
    autoplay.higherButton = &higher;
    autoplay.lowerButton = &lower;
    // These two come from the game manager's fields, so buildGameOver must have run first.
    autoplay.tryAgainButton = gm.btntryagain;
    autoplay.collectButton = gm.btncollect;
}

} // namespace

// The calls cannot be reordered freely: a step may dereference what an earlier one stored, and the
// canvas children stack in the order they are made. Only the node tree outlives this function; the
// HighLowBuild is dropped at the end.
void buildHighLowScene(Node& root) {
    HighLowBuild b = buildControllers(root);
    buildTopBar(b);
    buildPlayCounters(b);
    buildHand(b);
    buildGuessButtons(b);
    buildLife(b);
    buildCombo(b);
    buildScorePopups(b);
    buildSweep(b);
    buildLevelIntro(b);
    buildGameOver(b);
    buildPause(b);
    buildMainMenu(b);
    buildOffer(b);
    buildBackAndPanels(b);
    buildAutoplay(b);
}

// Only ties the name "HighLow" to the builder; nothing is built until the engine opens the scene
// by that name.
void registerHighLowScenes() { Engine::instance().registerScene("HighLow", buildHighLowScene); }
