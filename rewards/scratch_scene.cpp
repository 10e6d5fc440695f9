/*
 * Builds the scratch card scene as a node tree and hands the controller pointers to the parts it
 * drives. The controller is made first because the button callbacks hold its raw pointer; the
 * parts then fill in its fields as they are built. Controller, buttons and labels all hang from
 * the same root, and the scene is built anew each time it loads, which happens after each card.
 * The open-card nodes are built switched off, and Scratch_Manager turns them on as the round moves
 * along.
 */
#include "rewards/scratch_scene.h"

#include <string>

#include "platform/engine.h"
#include "platform/text_util.h"
#include "presentation/dialogs.h"
#include "presentation/particle_burst.h"
#include "presentation/sound_manager.h"
#include "presentation/scene_build.h"
#include "rewards/scratch_manager.h"
#include "rewards/scratch_rules.h"
#include "state/diamond_manager.h"
#include "state/wallet.h"

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace {

constexpr Color kGold = Color::rgba8(255, 214, 102);
constexpr Color kText = Color::rgba8(240, 234, 252);
constexpr Color kShadow = Color::rgba8(20, 0, 40, 170);
constexpr Color kPill = Color::rgba8(18, 6, 36, 190);
constexpr Vec2 kCardSize{300, 200};
// Keeps the 3:2 shape of kCardSize, so a card opens larger without changing proportion.
constexpr Vec2 kOpenCard{480, 320};

using scene_build::picture;
using scene_build::place;
const scene_build::Labels<Vec2> text{{.color = kText, .bold = true, .outline = kShadow, .wrap = true}};

// Nine grouped digits fit on one line, shrinking rather than wrapping.
constexpr Vec2 kCounterSize{204, 54};
// Shows the stored balance from its first frame: the scene comes back after each card, and a
// "0" stayed up for a whole video while the scene beneath it stood still.
Node& counter(Node& parent, const std::string& name, Vec2 pos, const std::string& icon, const wallet::KeyInfo& balance,
              engine::Text*& out) {
    Node& n = place(parent, name, pos, kCounterSize);
    // A radius of 27 is half the height of 54, which makes the ends full half circles.
    n.add<engine::Image>(engine::Picture{}, kPill).cornerRadius = 27;
    picture(place(n, "Icon", {-kCounterSize.x / 2 + 28, 0}, {42, 42}), icon);
    // The text is 204 - 74 = 130 wide and centred at 22, so it starts at -43, clear of the icon,
    // whose right edge is at -102 + 28 + 21 = -53.
    out = &text(n, "Text", engine::groupDigits(wallet::readInt(balance)), 26, {22, 0}, {kCounterSize.x - 74, 40},
                Color::white());
    out->wrap = false;
    out->setFit(engine::TextFit::ShrinkThenEllipsis, 14);
    return n;
}

// In the order of scratch::kFaces, since the position of a picture decides what it pays. A sixth
// entry would not compile, but a missing one would leave a null pointer.
const char* const kFacePictures[scratch::kFaceCount] = {
    "rewards/face_500.svg", "rewards/face_noluck_a.svg", "rewards/face_1500.svg", "rewards/face_noluck_b.svg",
    "rewards/face_1000.svg",
};

} // namespace

void buildScratchScene(Node& root) {
    SoundManager::ensure();
    Node& bg = place(root, "Background", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    picture(bg, "ui/lobby_bg.svg");

    Node& controller = root.addChild("Scratch_Manager");
    auto& m = controller.add<Scratch_Manager>();
    Scratch_Manager* sm = &m;
    for (const char* f : kFacePictures) m.Rewardimg.push_back(engine::Picture::asset(f));
    m.ad = &controller.add<engine::AudioSource>();
    m.winClip = engine::AudioClip::asset("sounds/win.wav");

    // Top bar: home, the title, the balances.
    Node& top = root.addChild("TopBar");
    // Built without an action because the Diamond_Manager it calls does not exist yet; onClick is
    // set once that is made.
    Node& home = dialog_art::makeButton(top, "Home", "ui/button_round.svg", "", {-580, 302, 0}, {72, 72}, {});
    // Made as a button but with its Button switched off, so it serves only as the picture on the
    // home button.
    dialog_art::makeButton(home, "Icon", "ui/icon_back.svg", "", {0, 0, 0}, {40, 40}, {})
        .get<engine::Button>()->setEnabled(false);
    text(top, "Title", "SCRATCH & WIN", 44, {0, 300}, {420, 60}, kGold).setFit(engine::TextFit::ShrinkThenEllipsis, 28);
    counter(top, "Chips", {316, 302}, "ui/icon_coin.svg", wallet::keys::chips, m.cointxt);
    engine::Text* diamonds = nullptr;
    Node& diamondCounter = counter(top, "Diamonds", {528, 302}, "ui/icon_diamond.svg", wallet::keys::Daimond, diamonds);
    auto& dm = diamondCounter.add<Diamond_Manager>();
    dm.Daimontxt = diamonds;
    // Diamond_Manager, the controller and the combined counter share this one label, so a debit
    // can update it at once.
    m.Daimontxt = diamonds;
    Diamond_Manager* dmp = &dm;
    home.get<engine::Button>()->onClick = [dmp] { dmp->Home(); };
    // The combined counter keeps the two balances above up to date; a second line of the same
    // numbers under the title only repeated them.
    auto& mash = top.add<textmashcoindiamond>();
    mash.coin = m.cointxt;
    mash.diamond = diamonds;
    // The same label as cointxt: Scratch_Manager::update writes both with the same text.
    m.shopcointxt = m.cointxt;

    // The three cards to pick from.
    Node& cards = place(root, "Cards", {0, 60}, {1000, 220});
    for (int i = 0; i < 3; ++i) {
        // The centres fall at -340, 0 and 340, which leaves gaps of 40 between cards 300 wide.
        Node& card = place(cards, "btn" + std::to_string(i), {float(i - 1) * 340, 0}, kCardSize);
        picture(card, "rewards/card_back.svg");
        // The three cards share one action and pass no index, since the face is drawn only on
        // opening.
        m.btn.push_back(&card.add<engine::Button>([sm] { sm->OpenScartch(); }));
    }

    // Empty until lock() writes the line that suits the diamonds balance.
    m.distxt = &text(root, "distxt", "", 26, {0, -110}, {900, 70}, kText, false);
    m.playbtn = &dialog_art::makeButton(root, "playbtn", "ui/button_green.svg", "PLAY  2", {-230, -220, 0},
                                        {280, 86}, [sm] { sm->PlayScratchGame(); });
    picture(place(*m.playbtn, "Diamond", {74, 2}, {34, 34}), "ui/icon_diamond.svg");
    // The result of find is used unchecked, so makeButton has to keep naming its text "Label"; the
    // collect button relies on this too. The shift left makes room for the diamond.
    m.playbtn->find("Label")->setLocalPosition({-18, 2, 0});
    m.or_ = &text(root, "or", "OR", 30, {0, -220}, {100, 50}, kGold).node();
    m.videobtn = &dialog_art::makeButton(root, "videobtn", "ui/button_blue.svg", "WATCH VIDEO", {230, -220, 0},
                                         {280, 86}, [sm] { sm->Scratchad(); });

    // The open card: its face under the cover, the hint, and the collect area once revealed.
    Node& dim = place(root, "blckpenal", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    dim.add<engine::Image>(engine::Picture{}, Color::rgba8(8, 0, 20, 200)).raycastTarget = true;
    dim.setActive(false);
    m.blckpenal = &dim;
    Node& panel = place(root, "RewardPenal", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    m.RewardPenal = &panel;
    Node& face = place(panel, "Face", {0, 40}, kOpenCard);
    // The only renderer in sp, so it decides the prize. The first face is a filler until drawFaces
    // runs.
    m.sp.push_back(&picture(face, kFacePictures[0]));
    // 24 less each way gives 456 by 296, so a rim of 12 units of the card shows around the cover.
    Node& cover = place(panel, "scratch", {0, 40}, {kOpenCard.x - 24, kOpenCard.y - 24});
    // ScratchCardEffect::awake looks for an Image and adds none itself, so without this one the
    // cover would have no picture.
    cover.add<engine::Image>();
    cover.add<engine::BoxBounds>();
    auto& effect = cover.add<ScratchCardEffect>();
    m.scratch = &cover;
    // What goes with the cover at the reveal.
    auto& ribbon = text(cover, "Ribbon", "SCRATCH TO WIN", 34, {0, 0}, {420, 50}, Color::rgba8(90, 90, 110), true);
    ribbon.outline = Color::rgba8(255, 255, 255, 120);
    // The tag is what puts the ribbon in cardchild, which reveal() destroys.
    ribbon.node().tag = "Card1";
    m.ScratchHear = &text(panel, "ScratchHear", "Scratch here!", 30, {0, 232}, {500, 44}, kGold).node();

    Node& collect = place(panel, "btncollect", {0, -200}, {700, 100});
    // Sits on the node that reveal() switches on, so its onEnable refreshes the caption at that
    // moment.
    collect.add<OnEneblePenal>();
    m.btncollect = &collect;
    // The effect's own way to show the collect area when no controller is registered.
    effect.btncollect = &collect;
    Node& cb = dialog_art::makeButton(collect, "cltbtn", "ui/button_green.svg", "COLLECT", {-150, 0, 0}, {260, 80},
                                      [sm] { sm->Collect_coin(); });
    m.cltbtn = cb.get<engine::Button>();
    m.btntxt = cb.find("Label")->get<engine::Text>();
    m.dubblebtn = &dialog_art::makeButton(collect, "DoubleButton", "ui/button_gold.svg", "DOUBLE", {150, 0, 0},
                                          {260, 80}, [sm] { sm->DubbleScratch(); });
    Node& fx = place(panel, "ps", {0, 40}, {10, 10});
    auto& burst = fx.add<ParticleBurst>();
    burst.picture = "ui/icon_coin.svg";
    burst.count = 22;
    burst.distance = 300;
    m.ps = &burst;
    // Switched off separately, though the panel is off too: OpenScartch turns the panel on, and
    // the collect area must stay hidden until the reveal.
    collect.setActive(false);
    cover.setActive(false);
    m.ScratchHear->setActive(false);
    panel.setActive(false);

    // Loading panels (the controller's and the home button's).
    Node& loading = place(root, "Loading", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    loading.add<engine::Image>(engine::Picture{}, Color::rgba8(8, 0, 20, 180)).raycastTarget = true;
    text(loading, "Text", "LOADING...", 34, {0, 0}, {600, 50}, kGold);
    // Not switched off here; Scratch_Manager::awake does that through this pointer.
    m.Loading = &loading;
    dm.Loading = &loading;
}

// CloseScratch loads the scene by this exact name, so the two strings must change together.
void registerScratchScene() { engine::Engine::instance().registerScene("Sratch", buildScratchScene); }
