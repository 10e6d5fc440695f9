/*
 * Builds a result dialog's panel and then drives it: the balances, the team names, the four
 * counts, the choice between two button rows and the wobble of the coins picture. layout() has to
 * run first, because it stores in the dialog the node and text pointers that the other methods
 * write through. The table then sets the count fields and calls one of the two show() overloads,
 * which copy them into the texts before the slide starts. The wobble runs apart from this on its
 * own tween, held in wobble_.
 */
#include "table/result_dialog.h"
#include "platform/text_util.h"

#include "ads/ad_helper.h"
#include "state/wallet.h"

using engine::Color;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

void ResultDialog::update() {
    // Written every frame from the store, so these win over any other write to the dialog's counters.
    if (auto* t = coinText()) t->setText(engine::groupDigits(wallet::readInt(wallet::keys::chips)));
    if (auto* t = diamondText()) t->setText(engine::groupDigits(wallet::readInt(wallet::keys::Daimond)));
}

// The chooser's array holds seats 1, 2 and 3 at positions 0, 1 and 2, so positions 0 and 2 are the
// opponents and position 1 is the partner. Without a playerName callback the player's name comes
// from the wallet store.
void ResultDialog::setTeamLabels() {
    if (!opponentNames) return;
    const auto names = opponentNames();
    if (PlayerOneAndThree) PlayerOneAndThree->setText(names[0] + " & " + names[2]);
    const std::string me = playerName ? playerName() : wallet::playerName(wallet::kNameAtTable);
    if (PlayerTowAndFour) PlayerTowAndFour->setText(me + " & " + names[1]);
}

void ResultDialog::fillCounts() {
    if (mOurMindiScore) mOurMindiScore->setText(std::to_string(mOurMindi));
    if (mTheirMindiScore) mTheirMindiScore->setText(std::to_string(mTheirMindi));
    if (mOurHandScore) mOurHandScore->setText(std::to_string(mOurScore));
    if (mTheirHandScore) mTheirHandScore->setText(std::to_string(mTheirScore));
}

void ResultDialog::show() {
    // The hook runs ahead of the flag and the texts, so a count it changes still reaches
    // fillCounts().
    counted();
    isShowing = true;
    setTeamLabels();
    fillCounts();
    if (mDoubleRow) mDoubleRow->setActive(false);
    if (mSingleRow) mSingleRow->setActive(true);
    // Whether an advert is ready is asked when the slide's callback runs, not when show() is
    // called, so one that loads in between still starts the wobble.
    slideIn([this] { animateRewardAdBtn(); });
}

void ResultDialog::show(const std::string&, const std::string&) {
    isShowing = true;
    setTeamLabels();
    fillCounts();
    // Asked once and kept, so both rows follow the same answer and exactly one is active. They lie
    // at the same place on the panel and would overlap otherwise.
    const bool offer = rewardAdReady();
    if (mDoubleRow) mDoubleRow->setActive(offer);
    if (mSingleRow) mSingleRow->setActive(!offer);
    slideIn();
}

void ResultDialog::hide() {
    isShowing = false;
    slideOut();
}

bool ResultDialog::rewardAdReady() const {
    // The order of the tests matters: calling an empty std::function throws, and the helper's
    // instance must exist before its flag is read.
    return networkReachable && networkReachable() && AdHelper::myInstance && AdHelper::myInstance->rewardAdLoaded;
}

void ResultDialog::animateRewardAdBtn() {
    if (rewardAdReady()) startWobble(kFirstWobbleWait);
}

// Appends one round of 1.1 seconds (0.3 + 0.1 + 0.1 + 0.1 + 0.2 + 0.2 + 0.1) that ends at angle 0.
// mCoinsImage must be set; startWobble() tests it before calling.
void ResultDialog::appendWobbleSteps(engine::Tween& sequence) const {
    for (const WobbleStep& s : kWobbleSteps) {
        auto step = engine::Tweens::rotateLocal(*mCoinsImage, {0, 0, s.angle}, s.seconds);
        step->setEase(s.ease);
        sequence.append(step);
    }
}

void ResultDialog::startWobble(double firstWait) {
    if (!mCoinsImage || wobbling()) return;
    // The first round waits `firstWait`, every later one the dialog's repeat wait. Each step
    // starts when the one before ends, and every round re-reads where it starts from. The later
    // rounds are one endless sequence inside the first, so no frame time is lost between them.
    auto later = engine::Tweens::sequence(mCoinsImage);
    later->appendInterval(wobbleRepeatWait());
    appendWobbleSteps(*later);
    later->setLoops(-1, engine::LoopType::Incremental);

    auto wobble = engine::Tweens::sequence(mCoinsImage);
    wobble->appendInterval(firstWait);
    appendWobbleSteps(*wobble);
    wobble->append(later);
    // Keeping the outer sequence is enough: the endless one is part of it, so wobbling() and
    // stopWobble() need only this pointer.
    wobble_ = wobble;
}

void ResultDialog::stopWobble() {
    if (wobble_) wobble_->kill();
    // Dropping the pointer makes wobbling() false at once, so startWobble() can build a new
    // sequence.
    wobble_.reset();
}

// ---- Layout ----

namespace result_dialog_detail {

namespace {
constexpr Vec2 kPanelSize{800, 484};
constexpr float kOurX = -200, kTheirX = 200;

engine::Text* countText(Node& panel, const std::string& name, float x, float y) {
    Node& n = dialog_art::makeText(panel, name, "0", 46, {x, y, 0}, {160, 56}, Color::white(), true);
    auto* t = n.get<engine::Text>();
    t->outline = Color::rgba8(0, 0, 0, 150);
    return t;
}

// Places an icon and its number as a pair around x: with x = -60 the icon sits at -130 and the
// text box at -30. Left alignment keeps the number beside its icon however many digits it has.
engine::Text* walletText(Node& panel, const std::string& name, const std::string& icon, float x, float y) {
    Node& iconNode = panel.addChild(name + "Icon");
    iconNode.setLocalPosition({x - 70, y, 0});
    iconNode.setSize({40, 40});
    iconNode.add<engine::Image>(engine::Picture::asset(icon));
    Node& n = dialog_art::makeText(panel, name, "0", 30, {x + 30, y, 0}, {160, 44}, dialog_art::kTitleColor, true);
    n.get<engine::Text>()->setAlign(engine::Align::Left);
    return n.get<engine::Text>();
}
} // namespace

WalletTexts layout(Node& root, ResultDialog& dialog, const std::string& title, ResultDialogSetup setup) {
    Node& panel = root.addChild("Panel");
    panel.setSize(kPanelSize);
    panel.add<engine::Image>(engine::Picture::asset(dialog_art::kPanelPicture)).raycastTarget = true;
    panel.setLocalPosition(DialogPanel::kHiddenPosition);
    panel.setActive(false);
    dialog.mDialog = &panel;

    dialog_art::makeText(panel, "Title", title, 38, {0, kPanelSize.y * dialog_art::kTitleBarCentre, 0}, {600, 60},
                         dialog_art::kTitleColor, true);

    Node& ours = dialog_art::makeText(panel, "OurTeam", "", 26, {kOurX, 135, 0}, {320, 40}, dialog_art::kTextColor, true);
    Node& theirs =
        dialog_art::makeText(panel, "TheirTeam", "", 26, {kTheirX, 135, 0}, {320, 40}, dialog_art::kTextColor, true);
    dialog.PlayerTowAndFour = ours.get<engine::Text>();
    dialog.PlayerOneAndThree = theirs.get<engine::Text>();
    // One line each, however long the names: smaller, then cut.
    for (engine::Text* team : {dialog.PlayerTowAndFour, dialog.PlayerOneAndThree}) {
        team->wrap = false;
        team->setFit(engine::TextFit::ShrinkThenEllipsis, 18);
    }

    dialog_art::makeText(panel, "MindisLabel", "MINDIS", 24, {0, 75, 0}, {200, 40}, dialog_art::kTitleColor, true);
    dialog_art::makeText(panel, "HandsLabel", "HANDS", 24, {0, 10, 0}, {200, 40}, dialog_art::kTitleColor, true);
    dialog.mOurMindiScore = countText(panel, "OurMindis", kOurX, 75);
    dialog.mTheirMindiScore = countText(panel, "TheirMindis", kTheirX, 75);
    dialog.mOurHandScore = countText(panel, "OurHands", kOurX, 10);
    dialog.mTheirHandScore = countText(panel, "TheirHands", kTheirX, 10);

    Node& coins = panel.addChild("Coins");
    coins.setLocalPosition({-300, -78, 0});
    coins.setSize({110, 77});
    coins.add<engine::Image>(engine::Picture::asset("ui/coins_pile.svg"));
    dialog.mCoinsImage = &coins;
    WalletTexts wallet{walletText(panel, "Chips", "ui/icon_coin.svg", -60, -78),
                       walletText(panel, "Diamonds", "ui/icon_diamond.svg", 200, -78)};

    ResultDialog* dlg = &dialog;
    // The buttons keep this callback and it holds a plain pointer, so the dialog must outlive
    // them.
    auto closer = [dlg] { dlg->close(); };
    if (!setup.onContinue) setup.onContinue = closer;
    if (!setup.onReward) setup.onReward = closer;

    Node& single = panel.addChild("SingleRow");
    single.setLocalPosition({0, -168, 0});
    dialog_art::makeButton(single, "ContinueButton", "ui/button_green.svg", "CONTINUE", {0, 0, 0}, {280, 80},
                           setup.onContinue);
    dialog.mSingleRow = &single;

    Node& twin = panel.addChild("DoubleRow");
    twin.setLocalPosition({0, -168, 0});
    // The same onContinue serves both rows, so it is passed on as it is and not moved away at its
    // first use.
    dialog_art::makeButton(twin, "ContinueButton", "ui/button_green.svg", "CONTINUE", {-160, 0, 0}, {280, 80},
                           setup.onContinue);
    dialog.mRewardBtn = &dialog_art::makeButton(twin, "RewardButton", "ui/button_gold.svg", "FREE CHIPS",
                                                {160, 0, 0}, {280, 80}, setup.onReward);
    twin.setActive(false);
    dialog.mDoubleRow = &twin;

    // Until this is set, setTeamLabels() leaves the labels empty. playerName is not part of the
    // setup, so the stored name is used unless the caller sets that callback on the dialog.
    dialog.opponentNames = std::move(setup.opponentNames);
    dialog.networkReachable = std::move(setup.networkReachable);
    return wallet;
}

} // namespace result_dialog_detail
