#include "lobby/title_scene.h"

#include <memory>
#include <string>

#include "state/diamond_manager.h"
#include "lobby/comfort_panels.h"
#include "lobby/fb_manager.h"
#include "lobby/help_scene.h"
#include "lobby/level_manager.h"
#include "lobby/main_menu.h"
#include "lobby/name_manager.h"
#include "lobby/profile_dialog.h"
#include "state/stakes.h"
#include "state/wallet.h"
#include "lobby/title_layout.h"
#include "lobby/title_scene_script.h"
#include "platform/catalogue.h"
#include "platform/text_fit.h"
#include "platform/engine.h"
#include "platform/text_util.h"
#include "presentation/sound_manager.h"
#include "presentation/coin_move.h"
#include "presentation/dialogs.h"
#include "presentation/motion.h"
#include "presentation/scene_build.h"
#include "platform/animator.h"
#include "state/scene_values.h"

using engine::Color;
using engine::Node;
using engine::Picture;
using engine::Vec2;
namespace L = title_layout;

// Runs each time the panel above it is shown. Killing the old tween and zeroing the angle first
// keeps two endless turns from stacking on one node and makes the picture start upright.
void LoadingSpinner::onEnable() {
    engine::Tweens::kill(node());
    node().setLocalEulerAngles({0, 0, 0});
    // Each loop adds one full clockwise turn at constant speed, so the seam between loops cannot
    // be seen. Unscaled time keeps it turning while the game's time scale is zero.
    engine::Tweens::rotateLocal(node(), {0, 0, -360}, kTurnSeconds, engine::RotateMode::LocalAxisAdd)
        ->setEase(engine::Ease::Linear)
        .setLoops(-1, engine::LoopType::Incremental)
        .setUnscaled();
}

// The turn loops without end, so it has to be stopped by hand when the panel is hidden.
void LoadingSpinner::onDisable() { engine::Tweens::kill(node()); }

void CentredRow::update() {
    // Only the shown children take part, so a missing game leaves no gap.
    std::vector<Node*> shown;
    for (const auto& c : node().children())
        if (c->activeSelf()) shown.push_back(c.get());
    // The children are counted on each frame but moved only when the count changes. That is how
    // the row notices buttons that MainMenu::start() hides after the scene is built.
    if (shown.size() == laidOut_) return;
    laidOut_ = shown.size();
    // Centres the row on x 0: three children at spacing 280 start at -280 and land on -280, 0 and
    // 280. With none shown the unsigned subtraction wraps round, but the loop below then does not
    // run and the value goes unused.
    const float first = -spacing * float(shown.size() - 1) / 2;
    for (size_t i = 0; i < shown.size(); ++i) {
        auto p = shown[i]->localPosition();
        shown[i]->setLocalPosition({first + spacing * float(i), p.y, p.z});
    }
}

void TableTile::update() {
    if (!picture) return;
    const int stake = tableStake(index);
    const bool affordable = GameManagerValues::mChips >= stake;
    picture->setColor(affordable ? Color::white() : Color(0.55f, 0.52f, 0.6f, 1));
    if (lock) lock->setActive(!affordable);
    if (missing && !affordable)
        missing->setText(
            engine::fill(engine::tr("NEED {1} MORE"), {engine::groupDigits(static_cast<long long>(stake) - GameManagerValues::mChips)}));
}

namespace {

using scene_build::picture;
using scene_build::place;
const scene_build::Labels<Vec2> text{{.color = L::kBodyText}};

// An image without a picture shows as a plain coloured box. Callers pass half the height as radius
// to get round ends: a counter 54 high uses 27, and the 118 square behind the chosen avatar uses
// 59 and becomes a disc.
engine::Image& flat(Node& n, Color c, float radius) {
    auto& img = n.add<engine::Image>(Picture{}, c);
    img.cornerRadius = radius;
    return img;
}

Node& roundButton(Node& parent, const std::string& name, Vec2 pos, std::function<void()> click) {
    Node& b = place(parent, name, pos, {L::kRoundButton, L::kRoundButton});
    picture(b, "ui/button_round.svg");
    b.add<engine::Button>(std::move(click));
    return b;
}

Node& icon(Node& parent, const std::string& name, const std::string& asset, Vec2 pos, float size) {
    Node& n = place(parent, name, pos, {size, size});
    picture(n, asset);
    return n;
}

// A full-screen panel that dims the lobby and takes every tap, with a dialog in the middle.
struct Notice {
    // Both refer to nodes in the scene tree and own nothing. Showing and hiding goes through root,
    // while buttons and other content are added to panel.
    Node& root;
    Node& panel;
};
Notice notice(Node& parent, const std::string& name, const std::string& title, const std::string& message,
              Vec2 size = {640, 380}) {
    // The root spans the whole canvas and is a raycast target, which is what keeps taps from
    // reaching the lobby. The child names matter as well: other code here finds the text by the
    // name "Message".
    Node& root = place(parent, name, {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    flat(root, L::kDim, 0).raycastTarget = true;
    Node& panel = place(root, "Panel", {0, 0}, size);
    picture(panel, dialog_art::kPanelPicture).raycastTarget = true;
    text(panel, "Title", title, 32, {0, size.y * dialog_art::kTitleBarCentre}, {size.x - 120, 56},
         dialog_art::kTitleColor, true);
    auto& msg = text(panel, "Message", message, 26, {0, 10}, {size.x - 100, size.y * 0.42f});
    msg.wrap = true;
    // Hidden until a controller activates the root; the caller can still add its buttons to the
    // panel meanwhile.
    root.setActive(false);
    return {root, panel};
}

Node& loadingPanel(Node& parent, const std::string& name, const std::string& line, const std::string& subline) {
    Node& root = place(parent, name, {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    flat(root, L::kDim, 0).raycastTarget = true;
    Node& spin = icon(root, "Spinner", "ui/icon_spinner.svg", {0, 40}, 84);
    // The root below is hidden and shown as a whole, so the spinner starts afresh on each showing
    // through its onEnable().
    spin.add<LoadingSpinner>();
    text(root, "Text", line, 34, {0, -40}, {900, 50}, L::kGold, true).outline = L::kShadow;
    if (!subline.empty()) text(root, "Subtext", subline, 24, {0, -86}, {900, 40}, L::kMutedText);
    root.setActive(false);
    return root;
}

// One tile of the table list: its picture, name, stake and prize.
Node& tableTile(Node& parent, int index, std::function<void()> open) {
    static const char* const kNodeNames[kTableCount] = {"General", "Delhi", "Dubai", "London",
                                                       "Thailand", "Sydney", "NewYork"};
    const Vec2 c = L::tileCentre(index);
    // The tap area covers the picture and the stake line under it.
    const float extra = -L::kStakePillY + L::kStakePillSize.y / 2 - L::kTileSize.y / 2;
    Node& tile = place(parent, kNodeNames[index], {c.x, c.y - extra / 2}, {L::kTileSize.x, L::kTileSize.y + extra});
    tile.add<engine::Button>(std::move(open));
    auto& tt = tile.add<TableTile>();
    tt.index = index;

    Node& pic = place(tile, "Picture", {0, extra / 2}, L::kTileSize);
    tt.picture = &picture(pic, kTablePictures[index]);
    auto& name = text(pic, "Name", engine::toUpperUnicode(engine::tr(kTableNames[index])), 25, {0, -L::kTileSize.y * 0.37f},
                      {L::kTileSize.x - 20, 40}, Color::white(), true);
    name.outline = L::kShadow;
    // What a win pays, on the picture's top left; city tables are marked as online ones.
    const std::string win = engine::fill(engine::tr("WIN {1}"), {engine::groupDigits(tablePrize(index))});
    const float prizeW = 44 + 8.6f * float(engine::characterCount(win));
    Node& prize = place(pic, "PrizeTag", {-L::kTileSize.x / 2 + 8 + prizeW / 2, L::kTileSize.y / 2 - 21}, {prizeW, 28});
    flat(prize, Color::rgba8(20, 6, 36, 200), 14);
    icon(prize, "Icon", "ui/icon_trophy.svg", {-prizeW / 2 + 17, 0}, 20);
    text(prize, "Prize", win, 15, {12, 0}, {prizeW - 36, 26}, L::kGold, true, engine::Align::Left);
    if (index > 0) {
        Node& tag = place(pic, "OnlineTag", {L::kTileSize.x / 2 - 41, L::kTileSize.y / 2 - 21}, {66, 28});
        flat(tag, Color::rgba8(40, 160, 90, 230), 14);
        text(tag, "Text", engine::tr("ONLINE"), 12, {0, 0}, {66, 28}, Color::white(), true);
    }

    // Out of reach: a lock and the chips missing, in the middle of the picture.
    Node& lock = place(pic, "Lock", {0, 8}, {200, 44});
    flat(lock, Color::rgba8(12, 4, 24, 215), 22);
    icon(lock, "Icon", "ui/icon_lock.svg", {-78, 0}, 28);
    auto& missing = text(lock, "Missing", "", 17, {16, 0}, {150, 34}, L::kGold, true);
    missing.setFit(engine::TextFit::ShrinkThenEllipsis, 11);
    lock.setActive(false);
    tt.lock = &lock;
    tt.missing = &missing;

    // The entry stake under the picture.
    Node& pill = place(tile, "StakeLine", {0, extra / 2 + L::kStakePillY}, L::kStakePillSize);
    flat(pill, L::kPillColour, L::kStakePillSize.y / 2);
    const float w = L::kStakePillSize.x;
    icon(pill, "CoinIcon", "ui/icon_coin.svg", {-w / 2 + 22, 0}, 26);
    text(pill, "Stake", engine::fill(engine::tr("ENTRY {1}"), {engine::groupDigits(tableStake(index))}), 18, {14, 0}, {w - 56, 30},
         L::kBodyText, true);
    return tile;
}

// Each tile calls the table list's own operation for its table.
void openTable(Level_Manager& list, int index) {
    // Level_Manager::open() is private, so the index has to be turned into one of the public
    // operations. An index without a table does nothing.
    switch (index) {
    case 0: list.Ganral(); break;
    case 1: list.Delhi(); break;
    case 2: list.Dubai(); break;
    case 3: list.London(); break;
    case 4: list.Thailand(); break;
    case 5: list.Sayndy(); break;
    case 6: list.Newyork(); break;
    default: break;
    }
}

// Shows the stored balance from its first frame: a "0" until the first update reads as a loss.
Node& counter(Node& parent, const std::string& name, Vec2 pos, const std::string& iconAsset,
              const wallet::KeyInfo& balance, engine::Text*& out) {
    Node& n = place(parent, name, pos, L::kCounterSize);
    flat(n, L::kPillColour, L::kCounterSize.y / 2);
    icon(n, "Icon", iconAsset, {-L::kCounterSize.x / 2 + 26, 0}, 44);
    // Between the icon and the "+", with a few pixels clear of the button.
    out = &text(n, "Text", engine::groupDigits(wallet::readInt(balance)), 26, {10, 0}, {L::kCounterSize.x - 84, 40},
                Color::white(), true);
    out->setFit(engine::TextFit::ShrinkThenEllipsis, 14);
    return n;
}

// The "+" on a counter that offers a video for more.
Node& freeButton(Node& counterNode, const std::string& name, std::function<void()> click) {
    // The centre is 10 inside the pill's right edge, at 84 - 10 = 74, so the button spans 57 to 91
    // and sticks out by 7. The number's box ends at 10 + 42 = 52, which leaves 5 between them.
    Node& b = place(counterNode, name, {L::kCounterSize.x / 2 - 10, 0}, {34, 34});
    picture(b, "ui/button_green.svg");
    b.add<engine::Button>(std::move(click));
    auto& plus = text(b, "Label", "+", 28, {0, 2}, {34, 34}, Color::white(), true);
    plus.outline = L::kShadow;
    return b;
}

// A video's success panel: what it pays, and the COLLECT button that pays it.
Notice successPanel(Node& parent, const std::string& name, const std::string& amount, const std::string& iconAsset,
                    std::function<void()> collect) {
    auto n = notice(parent, name, engine::tr("VIDEO REWARD"), "", {600, 400});
    n.root.tag = "OverAll";
    n.panel.find("Message")->setActive(false);
    icon(n.panel, "Icon", iconAsset, {-150, 20}, 96);
    text(n.panel, "Amount", amount, 44, {60, 20}, {360, 60}, L::kGold, true).outline = L::kShadow;
    dialog_art::makeButton(n.panel, "CollectButton", "ui/button_green.svg", engine::tr("COLLECT"), {0, -118, 0}, {240, 72},
                           std::move(collect));
    return n;
}

// Coins that fly from the middle of the screen to a counter's icon on each collect.
coin_Move& coinFlight(Node& parent, const std::string& name, const std::string& coinAsset, Node& landing) {
    Node& holder = place(parent, name, {0, 0}, {10, 10});
    auto& flight = holder.add<coin_Move>();
    // The landing node is kept as a pointer, so it has to stay in the scene as long as the flight
    // does.
    flight.mBetPosition = &landing;
    for (int i = 0; i < 6; ++i) {
        Node& c = icon(holder, "Coin" + std::to_string(i), coinAsset, {0, 0}, 40);
        // The coins are made once and wait hidden, all at the middle of the holder, so a collect
        // needs no new nodes.
        c.setActive(false);
        flight.mCoinObjects.push_back(&c);
    }
    return flight;
}

// The social login row at the foot of the profile dialog: who is logged in, LOG IN / LOG OUT.
// The login panel's controller sits on the lobby's own node: it starts with the lobby, not
// when the dialog first opens.
void buildSocialRow(Node& panel, TitleSceneScript& script, float y) {
    auto& fb = script.node().add<FbManager>();
    text(panel, "SocialLabel", engine::tr("SOCIAL"), 22, {-288, y}, {90, 40}, L::kMutedText, true);
    auto& who = text(panel, "DialogUsername", FbManager::kLoggedOutText, 24, {-50, y}, {380, 40}, Color::white(), true);
    who.setFit(engine::TextFit::ShrinkThenEllipsis);
    fb.DialogUsername = &who;
    fb.DialogProfilePic = script.mProfilePic2;
    fb.DialogProfilePic2 = script.mProfilePic;
    FbManager* f = &fb;
    fb.loging = &dialog_art::makeButton(panel, "LoginButton", "ui/button_blue.svg", engine::tr("LOG IN"), {240, y, 0}, {170, 62},
                                        [f] { f->FBlogin(); });
    fb.btnwatch = &dialog_art::makeButton(panel, "LogoutButton", "ui/button_red.svg", engine::tr("LOG OUT"), {240, y, 0},
                                          {170, 62}, [f] { f->LogOut(); });
    fb.btnwatch->setActive(false);
}

void buildProfileDialog(Node& parent, TitleSceneScript& script, MainMenu& menu) {
    const Vec2 size{760, 620};
    auto [root, panel] = dialog_art::makeDialog(parent, "ProfileDialog", size);
    auto& dlg = root.add<ProfileDialog>();
    dlg.mDialog = &panel;
    // Under the panel: the lobby dims and its tiles take no taps while the dialog is open.
    Node& backdrop = place(root, "Backdrop", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    flat(backdrop, L::kDim, 0).raycastTarget = true;
    backdrop.setSiblingIndex(0);
    backdrop.setActive(false);
    dlg.mBackdrop = &backdrop;
    ProfileDialog* d = &dlg;
    text(panel, "Title", engine::tr("YOUR PROFILE"), 34, {0, size.y * dialog_art::kTitleBarCentre}, {size.x - 160, 56},
         dialog_art::kTitleColor, true);
    dialog_art::makeButton(panel, "CloseButton", "ui/icon_close.svg", "", dialog_art::closeButtonPosition(size),
                           dialog_art::kCloseButtonSize, [d] { d->close(); });

    // The current avatar, large, and the six to choose from: the large one is always the one
    // the ring marks (the first until another is chosen).
    Node& current = place(panel, "Current", {-236, 44}, {170, 170});
    script.mProfilePic2 = &picture(current, "avatars/avatar_0.svg");
    text(panel, "PickHint", engine::tr("Choose your avatar"), 22, {-236, -62}, {240, 30}, L::kMutedText);

    TitleSceneScript* s = &script;
    Node& mark = place(panel, "Selected", {0, 0}, {118, 118});
    flat(mark, L::kGold, 59);
    mark.setActive(false);
    script.mProfileMark = &mark;
    for (int i = 0; i < int(script.mProfilePics.size()); ++i) {
        const float x = -10 + float(i % 3) * 124, y = 88 - float(i / 3) * 118;
        Node& b = place(panel, "Avatar" + std::to_string(i), {x, y}, {104, 104});
        script.mProfileButtons.push_back(&b);
        b.add<engine::Image>(script.mProfilePics[size_t(i)]);
        b.add<engine::Button>([s, i] { s->onProfilePictureSelected(i); });
    }

    // The name: a field and its save button.
    text(panel, "NameLabel", engine::tr("NAME"), 22, {-300, -142}, {90, 40}, L::kMutedText, true);
    Node& field = place(panel, "NameField", {-50, -142}, {380, 58});
    flat(field, L::kFieldColour, 14);
    auto& input = field.add<engine::InputField>();
    input.placeholder = engine::tr("Your name");
    input.characterLimit = wallet::kNameCharacters;
    auto& shown = text(field, "Text", "", 28, {0, 0}, {350, 50}, L::kFieldText, true);
    // A long name keeps its end in view, where the typing goes on.
    shown.setFit(engine::TextFit::ShrinkThenEllipsis, 20, true);
    input.textNode = &shown.node();
    Node& caret = place(field, "Caret", {0, 0}, {2.5f, 30});
    flat(caret, L::kFieldText, 0);
    caret.add<engine::FieldCaret>().field = &input;
    menu.InputField = &input;
    menu.fildtxt = &shown;
    MainMenu* m = &menu;
    dialog_art::makeButton(panel, "SaveButton", "ui/button_green.svg", engine::tr("SAVE"), {240, -142, 0}, {170, 62},
                           [m] { m->SaveTxt(); });
    // Between the avatars and the field: under it the social row has its own line.
    auto& warn = text(panel, "InvalidText", engine::tr("Please type your name"), 19, {-50, -99}, {380, 26}, L::kWarning, true);
    warn.node().setActive(false);
    menu.invalidtxt = &warn.node();
    menu.mProfileDialog = &dlg;
    script.mProfileDialog = &dlg;
    buildSocialRow(panel, script, -210);
}

// What the parts of the lobby hand on to each other while it is built.
struct LobbyBuild {
    Node& root;
    Node& lobby;  // the controller's node: TitleSceneScript and MainMenu
    TitleSceneScript& script;
    MainMenu& menu;
    Node* chips = nullptr;
    Node* diamonds = nullptr;
    engine::Text* chipsText = nullptr;
    Diamond_Manager* diamondManager = nullptr;
    Node* sound = nullptr;
    Node* buttons = nullptr;
    Level_Manager* levels = nullptr;
};

// The background and the controller, which comes first so every other piece can be wired to it.
LobbyBuild buildLobbyController(Node& root) {
    SoundManager::ensure();

    Node& bg = place(root, "Background", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    picture(bg, "ui/lobby_bg.svg");

    Node& lobby = root.addChild("Lobby");
    auto& script = lobby.add<TitleSceneScript>();
    auto& fx = lobby.add<engine::AudioSource>();
    script.mAudioSource = &fx;
    script.mAudioClips = {engine::AudioClip::asset("sounds/button_click.wav"),
                          engine::AudioClip::asset("sounds/popup.wav"),
                          engine::AudioClip::asset("sounds/chips_collect.wav")};
    auto& menu = lobby.add<MainMenu>();
    return {root, lobby, script, menu};
}

// A light turning behind the logo and a sparkle that flies its routes round it, lively when the
// lobby appears and after each input, at rest in between; the title under them.
void buildLogo(Node& root) {
    Node& light = place(root, "LogoLight", L::kLogoPos, L::kLogoLightSize);
    picture(light, "ui/win_burst.svg", L::kLogoLightColour);
    auto& spin = light.add<Rotate>();
    Node& logo = place(root, "Logo", L::kLogoPos, L::kLogoSize);
    picture(logo, "ui/logo.svg");
    Node& sparkleRoutes = place(root, "SparkleRoutes", L::kLogoPos, {0, 0});
    auto& follow = icon(sparkleRoutes, "Sparkle", "ui/icon_star.svg", L::kSparkleRoutes[0][0], L::kSparkleSize.x)
                       .add<Bezierfollow>();
    for (size_t r = 0; r < L::kSparkleRoutes.size(); ++r) {
        Node& route = place(sparkleRoutes, "Route" + std::to_string(r), {0, 0}, {0, 0});
        auto& points = route.add<Route>();
        for (size_t i = 0; i < 4; ++i)
            points.controlpoints[i] = &place(route, "Point" + std::to_string(i), L::kSparkleRoutes[r][i], {0, 0});
        follow.routes.push_back(&route);
    }
    // The sparkle flies in front of the logo, its routes stay out of the way.
    follow.node().setAsLastSibling();
    auto& rest = logo.add<MotionRest>();
    rest.spins.push_back(&spin);
    rest.followers.push_back(&follow);
    auto& title = text(root, "Title", "MINDI", 44, L::kTitlePos, {300, 54}, L::kGold, true);
    title.outline = L::kShadow;
}

// The top bar: the player, the balances, help and sound.
void buildTopBar(LobbyBuild& b) {
    TitleSceneScript& script = b.script;
    TitleSceneScript* s = &script;
    Node& top = b.root.addChild("TopBar");
    Node& profile = place(top, "Profile", L::kProfilePos, L::kProfileSize);
    flat(profile, L::kPillColour, L::kProfileSize.y / 2);
    profile.add<engine::Button>([s] { s->showPickProfileDialog(); });
    Node& avatar = place(profile, "Avatar", {-L::kProfileSize.x / 2 + L::kAvatarSize / 2 - 6, 0},
                         {L::kAvatarSize, L::kAvatarSize});
    script.mProfilePic = &picture(avatar, "avatars/avatar_0.svg");
    auto& name = text(profile, "Name", "", 28, {22, 10}, {180, 36}, Color::white(), true, engine::Align::Left);
    name.setFit(engine::TextFit::ShrinkThenEllipsis, 18);
    name.node().add<NameMAnager>().Text = &name;
    b.menu.txt = &name;
    // Longer in Hindi and Gujarati: it shrinks rather than run under the edit icon.
    text(profile, "Hint", engine::tr("Tap to edit profile"), 17, {22, -20}, {180, 24}, L::kMutedText, false, engine::Align::Left)
        .setFit(engine::TextFit::ShrinkThenEllipsis, 12);
    icon(profile, "EditIcon", "ui/icon_edit.svg", {L::kProfileSize.x / 2 - 30, 0}, 30);

    b.chips = &counter(top, "Chips", L::kChipsPos, "ui/icon_coin.svg", wallet::keys::chips, b.chipsText);
    script.mCoinText = b.chipsText;
    freeButton(*b.chips, "FreeChips", [s] { s->ShopChipAds(); });
    engine::Text* diamondsText = nullptr;
    b.diamonds = &counter(top, "Diamonds", L::kDiamondsPos, "ui/icon_diamond.svg", wallet::keys::Daimond, diamondsText);
    b.diamondManager = &b.diamonds->add<Diamond_Manager>();
    b.diamondManager->Daimontxt = diamondsText;
    freeButton(*b.diamonds, "FreeDiamonds", [s] { s->ShopDaimondAds(); });

    Node& help = roundButton(b.root, "HelpButton", L::kHelpPos, [s] { s->onHelp(); });
    icon(help, "Icon", "ui/icon_help.svg", {0, 0}, 36);
    script.mHelpBtn = &help;
    Node& sound = roundButton(b.root, "SoundToggle", L::kSoundPos, [s] { s->onSoundToggle(); });
    icon(sound, "sound", "ui/icon_sound_on.svg", {0, 0}, 38);
    icon(sound, "mute", "ui/icon_sound_off.svg", {0, 0}, 38).setActive(false);
    script.mSoundToggle = &sound;
    b.sound = &sound;
}

// The seven tables, whose controller stays awake while the tiles give way to the mode dialog.
void buildTableList(LobbyBuild& b) {
    TitleSceneScript& script = b.script;
    Node& buttons = b.root.addChild("Buttons");
    b.buttons = &buttons;
    script.mButtonHolder = &buttons;
    Node& list = buttons.addChild("TableList");
    // The table list's controller stays awake while its tiles give way to the mode dialog, so
    // the chips balance keeps following the store.
    auto& levels = b.root.addChild("Level_Manager").add<Level_Manager>();
    levels.Coinset = b.chipsText;
    b.levels = &levels;
    Level_Manager* lv = &levels;
    script.mTableList.charge = [lv](int index) { lv->chargeTable(index); };
    script.mTableList.noConnection = [lv] { lv->PanelOPen(); };
    for (int i = 0; i < kTableCount; ++i) {
        Node& tile = tableTile(list, i, [lv, i] { openTable(*lv, i); });
        if (i == 0) script.mPlayButton = &tile;
    }
}

// The ways to the other games, under the tables.
void buildBottomBar(LobbyBuild& b) {
    TitleSceneScript* s = &b.script;
    MainMenu* m = &b.menu;
    Node& bottom = place(*b.buttons, "BottomBar", {0, L::kBottomY}, {engine::Engine::kWidth, L::kBottomButton.y});
    bottom.add<CentredRow>().spacing = L::kBottomButton.x + 40;
    Node& online = dialog_art::makeButton(bottom, "PlayOnline", "ui/button_blue.svg", engine::tr("PLAY ONLINE"),
                                          {0, 0, 0}, L::kBottomButton,
                                          [s] { s->onPlayViaFacebook(); });
    (void)online;
    b.menu.mHighLowButton = &dialog_art::makeButton(bottom, "HighLowButton", "ui/button_gold.svg", engine::tr("HIGH-LOW"),
                                                  {0, 0, 0}, L::kBottomButton,
                                                  [m] { m->highLow(); });
    b.menu.mSratchButton = &dialog_art::makeButton(bottom, "ScratchButton", "ui/button_gold.svg", engine::tr("SCRATCH"),
                                                 {0, 0, 0}, L::kBottomButton,
                                                 [m] { m->Sratch(); });
    b.script.mSpinButton = &dialog_art::makeButton(bottom, "SpinButton", "ui/button_gold.svg", engine::tr("SPIN"), {0, 0, 0},
                                                 L::kBottomButton, [s] { s->openSpinWheel(); });
}

// The controller's dialogs, over everything above.
void buildLobbyDialogs(LobbyBuild& b) {
    TitleSceneScript& script = b.script;
    TitleSceneScript* s = &script;
    Node& lobby = b.lobby;
    buildChooseModeDialog(lobby, {[s] { s->onCutMode(); }, [s] { s->onHideMode(); }, [s] { s->onCloseModeDialog(); }});
    buildProfileDialog(lobby, script, b.menu);
    script.mDialogBG = &buildDialogBackground(lobby);
    buildMessageBox(lobby, [s] { s->hideMessageBox(); });
    script.mQuitDialog = buildQuitDialog(lobby, [s] { s->onQuitYes(); }, [s] { s->onQuitNo(); },
                                         {engine::tr("QUIT"), engine::tr("Quit Mindi?")})
                             .get<QuitDialog>();
}

// The full-screen notices (rate, not enough chips, no internet) and the loading panels.
void buildNotices(LobbyBuild& b) {
    TitleSceneScript& script = b.script;
    TitleSceneScript* s = &script;
    Level_Manager& levels = *b.levels;
    Level_Manager* lv = &levels;
    auto rate = notice(b.root, "RatePanel", engine::tr("ENJOYING MINDI?"),
                       engine::tr("If you like the game, please rate it. It takes a moment and helps us a lot!"));
    dialog_art::makeButton(rate.panel, "RateButton", "ui/button_green.svg", engine::tr("RATE NOW"), {-130, -120, 0}, {220, 68},
                           [s] { s->onRateNow(); });
    dialog_art::makeButton(rate.panel, "LaterButton", "ui/button_red.svg", engine::tr("LATER"), {130, -120, 0}, {220, 68},
                           [s] { s->onRateLater(); });
    script.RatePenal = &rate.root;

    auto nocoin = notice(b.root, "NoChipsPanel", engine::tr("NOT ENOUGH CHIPS"), engine::tr("You do not have enough chips for this table."));
    levels.Nocoin_penal = &nocoin.root;
    script.mTableList.Nocoin_penal = &nocoin.root;
    levels.mNocoinMessage = nocoin.panel.find("Message")->get<engine::Text>();
    dialog_art::makeButton(nocoin.panel, "OkButton", "ui/button_green.svg", "OK", {-130, -120, 0}, {220, 68},
                           [lv] { lv->closeNocoin(); });
    // Short of chips, the way to more is one tap away: the free-chips video.
    dialog_art::makeButton(nocoin.panel, "FreeChipsButton", "ui/button_gold.svg", engine::tr("FREE CHIPS"), {130, -120, 0},
                           {220, 68}, [lv, s] {
                               lv->closeNocoin();
                               s->ShopChipAds();
                           });

    auto offline = notice(b.root, "NoInternetPanel", engine::tr("NO INTERNET"),
                          engine::tr("The city tables are played online. Please check your internet connection and try again."));
    levels.NoInternet = &offline.root;
    script.mTableList.NoInternet = &offline.root;
    dialog_art::makeButton(offline.panel, "OkButton", "ui/button_green.svg", "OK", {0, -120, 0}, {220, 68},
                           [lv] { lv->back(); });

    script.ConnectLoading = &loadingPanel(b.root, "ConnectLoading", engine::tr("JOINING THE TABLE..."), engine::tr("Finding players online"));
    script.Loading = &loadingPanel(b.root, "Loading", engine::tr("LOADING..."), "");
    b.menu.Loading = script.Loading;
}

// The two video rewards, collected on their panels, coins flying to the counter; and the
// reward-video button, shown only when the ad facade has a video loaded.
void buildVideoRewards(LobbyBuild& b) {
    TitleSceneScript& script = b.script;
    TitleSceneScript* s = &script;
    Node& root = b.root;
    Diamond_Manager* dm = b.diamondManager;
    auto freeChips = successPanel(b.lobby, "FreeChipsPanel", "1000 CHIPS", "ui/icon_coin.svg", [s] { s->ChipPluse(); });
    script.Adsuc_penal = &freeChips.root;
    auto freeDiamonds = successPanel(b.lobby, "FreeDiamondsPanel", "5 DIAMONDS", "ui/icon_diamond.svg", [dm, s] {
        const bool open = dm->DimondPenal && dm->DimondPenal->activeSelf();
        dm->add();
        if (open && s->mDiamondsFlight) s->mDiamondsFlight->Play();
    });
    dm->DimondPenal = &freeDiamonds.root;
    script.mChipsFlight = &coinFlight(root, "ChipsFlight", "ui/icon_coin.svg", *b.chips->find("Icon"));
    script.mDiamondsFlight = &coinFlight(root, "DiamondsFlight", "ui/icon_diamond.svg", *b.diamonds->find("Icon"));

    Node& rewards = roundButton(root, "RewardsButton", L::kRewardsPos, [s] { s->showReward(); });
    script.mCoinsImage = &picture(place(rewards, "Coins", {0, 0}, {40, 40}), "ui/icon_coin.svg");
    rewards.setActive(false);
    script.mRewardsButton = &rewards;
    Node& coinsClip = place(root, "RewardCoins", {0, 0}, {220, 160});
    picture(coinsClip, "ui/coins_pile.svg");
    auto& clip = coinsClip.add<engine::ClipPlayer>();
    clip.frames = 45;
    clip.pose = [](Node& n, float t) {
        const float k = t < 0.5f ? t * 2 : 2 - t * 2;
        n.setLocalScale({0.6f + 0.6f * k, 0.6f + 0.6f * k, 1});
        n.setActive(t < 1);
    };
    coinsClip.setActive(false);
    script.mRewardCoinAnimation = &clip;
}

// Settings and statistics, under the sound toggle.
void buildOwnPanels(LobbyBuild& b) {
    TitleSceneScript& script = b.script;
    auto own = std::make_shared<ComfortPanels>(
        buildComfortPanels(b.root, {L::kSoundPos.x, L::kSoundPos.y - 74}, {L::kSoundPos.x, L::kSoundPos.y - 148}));
    // The two buttons sit with the other top-bar buttons, under every dialog and panel, so a
    // panel that is open covers them (no second panel over the first, by tap or by Tab).
    own->settingsButton->setSiblingIndex(b.sound->siblingIndex() + 1);
    own->statisticsButton->setSiblingIndex(b.sound->siblingIndex() + 2);
    script.mOwnRoundButtons = {own->settingsButton, own->statisticsButton};
    script.closeOwnPanels = [own] { return own->closeOnBack(); };
}

} // namespace

void buildTitleScene(Node& root) {
    LobbyBuild b = buildLobbyController(root);
    buildLogo(root);
    buildTopBar(b);
    buildTableList(b);
    buildBottomBar(b);
    buildLobbyDialogs(b);
    buildNotices(b);
    buildVideoRewards(b);
    // The controller's dialogs open over the lobby, under its full-screen notices.
    b.lobby.setSiblingIndex(b.buttons->siblingIndex() + 1);
    buildOwnPanels(b);
}

void registerLobbyScenes(std::function<void(engine::Node& lobby)> hostPanels) {
    auto& eng = engine::Engine::instance();
    eng.registerScene("TitleScene", [hostPanels = std::move(hostPanels)](engine::Node& root) {
        buildTitleScene(root);
        if (engine::Node* lobby = root.find("Lobby"); lobby && hostPanels) hostPanels(*lobby);
    });
    eng.registerScene("HelpScene", buildHelpScene);
}
