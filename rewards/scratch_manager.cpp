/*
 * Takes one scratch card from payment to payout and then reloads the scene for the next. Diamonds
 * or a video grant unlock the cards, opening one draws its face, and the first touch on the cover
 * starts the timer that leads to reveal. From there Collect_coin or a second video's DubbleReward
 * pays through the shared payout_, which lets a card pay once. CloseScratch ends the round by
 * loading the scene again, and the controller built there starts with a fresh payout. The prize is
 * not stored: face() reads it back from the picture on show.
 */
#include "rewards/scratch_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/iron_inter.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_util.h"
#include "presentation/particle_burst.h"
#include "state/diamond_manager.h"
#include "state/scene_values.h"
#include "state/wallet.h"

void Scratch_Manager::awake() {
    if (!Instance) Instance = this;
    if (Loading) Loading->setActive(false);
    // The working chips balance is the stored one, also when the game starts in this scene.
    GameManagerValues::mChips = wallet::readInt(wallet::keys::chips);
    // Both grants look up Instance when they are called and do not capture this, so a video that
    // ends while no controller is registered does nothing.
    videoGrant_ = AdRewardManager::registerGrant(AdRewardManager::kScratchAd, [] {
        if (Instance) Instance->VideoCallback();
    });
    doubleGrant_ = AdRewardManager::registerGrant(AdRewardManager::kDubbleScratch, [] {
        if (Instance) Instance->DubbleReward();
    });
}

void Scratch_Manager::onDestroy() {
    // The check keeps a second controller, which never registered, from clearing the first one's
    // entry when it goes.
    if (Instance == this) Instance = nullptr;
}

void Scratch_Manager::start() {
    drawFaces();
    lock();
}

void Scratch_Manager::update() {
    cardchild = engine::Engine::instance().sceneRoot()
                    ? engine::Engine::instance().sceneRoot()->findAllByTag("Card1")
                    : std::vector<engine::Node*>{};
    const std::string chips = engine::groupDigits(wallet::readInt(wallet::keys::chips));
    if (cointxt) cointxt->setText(chips);
    if (shopcointxt) shopcointxt->setText(chips);
    // closing_ latches on the first back press, so further presses do not call Home again while
    // the scene is still up.
    if (engine::Input::backDown() && Diamond_Manager::Instance && !closing_) {
        closing_ = true;
        Diamond_Manager::Instance->Home();
    }
}

void Scratch_Manager::drawFaces() {
    // drawFace picks among five, so with fewer pictures than that the index could run past the
    // end; the renderers then keep what they show.
    if (Rewardimg.size() < size_t(scratch::kFaceCount)) return;
    for (auto* r : sp)
        if (r) r->setPicture(Rewardimg[size_t(scratch::drawFace())]);
}

// Finds the prize by comparing the first renderer's picture with Rewardimg. The index found also
// indexes scratch::kFaces, so both must keep the same order: the third picture gives 2, and
// kFaces[2] pays 1500, or 3000 doubled.
int Scratch_Manager::face() const {
    if (sp.empty() || !sp.front()) return -1;
    const engine::Picture& shown = sp.front()->picture();
    for (size_t i = 0; i < Rewardimg.size(); ++i)
        if (Rewardimg[i] == shown) return int(i);
    return -1;
}

void Scratch_Manager::lock() {
    for (auto* b : btn)
        if (b) b->interactable = false;
    if (distxt) distxt->setText(std::string(scratch::infoLine(Diamond_Manager::Daimond)));
}

// Both ways of paying, diamonds and the video, end here. The play and video buttons go away, so an
// unlocked card cannot be paid for again.
void Scratch_Manager::unlock() {
    if (distxt) distxt->node().setActive(false);
    for (auto* b : btn)
        if (b) b->interactable = true;
    if (playbtn) playbtn->setActive(false);
    if (videobtn) videobtn->setActive(false);
    if (or_) or_->setActive(false);
}

void Scratch_Manager::PlayScratchGame() {
    // A refused balance returns before the debit, so nothing is spent and the cards stay locked.
    if (!wallet::covers(Diamond_Manager::Daimond, scratch::kGameCost)) {
        engine::Haptics::pulse("warning");
        return;
    }
    wallet::debitDiamonds(Diamond_Manager::Daimond, scratch::kGameCost, /*flush=*/true);
    engine::Log::write("Diamonds: " + std::to_string(Diamond_Manager::Daimond));
    if (Daimontxt) Daimontxt->setText(engine::groupDigits(Diamond_Manager::Daimond));
    unlock();
}

// Starts the video only; the cards open when the kScratchAd grant registered in awake calls
// VideoCallback.
void Scratch_Manager::Scratchad() { AdRewardManager::create().ScratchAd(); }

void Scratch_Manager::VideoCallback() { unlock(); }

void Scratch_Manager::OpenScartch() {
    if (scratch) scratch->setActive(true);
    // This draw replaces the one made in start and settles the prize, whichever card was tapped.
    drawFaces();
    for (auto* b : btn)
        if (b) b->setEnabled(false);
    if (ScratchHear) ScratchHear->setActive(true);
    if (RewardPenal) RewardPenal->setActive(true);
    if (blckpenal) blckpenal->setActive(true);
}

void Scratch_Manager::reveal() {
    // Switching this node on fires OnEneblePenal, which calls ChangTxt, so the caption matches the
    // drawn face as the button appears.
    if (btncollect) btncollect->setActive(true);
    if (scratch) scratch->setActive(false);
    if (ScratchHear) ScratchHear->setActive(false);
    // Uses the list gathered by the latest update; the tagged objects are destroyed, not hidden,
    // and return only with the rebuilt scene.
    for (auto* n : cardchild)
        if (n) n->destroy();
}

void Scratch_Manager::ChangTxt() {
    const int f = face();
    if (!btntxt || f < 0) return;
    btntxt->setText(std::string(scratch::kFaces[size_t(f)].caption));
}

void Scratch_Manager::Collect_coin() {
    if (paid()) return;
    const int f = face();
    // Taking the payout before anything else marks the card paid, so a double arriving during the
    // closing wait finds paid() true and adds nothing.
    const int amount = payout_.take(f, scratch::Payout::Kind::Collect);
    if (cltbtn) cltbtn->setEnabled(false);
    if (dubblebtn)
        if (auto* b = dubblebtn->get<engine::Button>()) b->interactable = false;
    // Testing f first keeps -1 from indexing kFaces. Face 0 credits 500 chips; faces 1 and 3 are
    // no-luck and take the other branch.
    if (f >= 0 && !scratch::kFaces[size_t(f)].noLuck()) {
        if (ad && winClip.valid()) ad->play(winClip);
        wallet::creditChips(GameManagerValues::mChips, amount, /*flush=*/true);
        engine::Log::write(std::string(scratch::kFaces[size_t(f)].logLine));
        if (ps) ps->Play();
        IronInter::ShowInst();
    } else {
        CloseScratch();
        if (Loading) Loading->setActive(true);
        if (f >= 0) engine::Log::write(std::string(scratch::kFaces[size_t(f)].logLine));
    }
    routines.start(closeLater());
}

engine::Routine Scratch_Manager::closeLater() {
    // A win stays on show for these two seconds, which gives the particle burst time to play.
    co_await engine::wait(scratch::kCloseSeconds);
    CloseScratch();
}

void Scratch_Manager::DubbleScratch() {
    if (paid()) return;
    AdRewardManager::create().DubbleScratch();
}

void Scratch_Manager::DubbleReward() {
    // One payment per card: a double after the collect (or a second video) pays nothing.
    if (paid()) return;
    const int f = face();
    // Doubling pays on no-luck faces too: face 1 is worth 0 by collect but 500 here.
    const int amount = payout_.take(f, scratch::Payout::Kind::Double);
    if (f >= 0) {
        wallet::creditChips(GameManagerValues::mChips, amount, /*flush=*/true);
        engine::Log::write(std::string(scratch::kFaces[size_t(f)].logLine));
    }
    CloseScratch();
}

void Scratch_Manager::CloseScratch() {
    if (btncollect) btncollect->setActive(false);
    if (RewardPenal) RewardPenal->setActive(false);
    if (blckpenal) blckpenal->setActive(false);
    for (auto* b : btn)
        if (b) b->setEnabled(true);
    lock();
    if (playbtn) playbtn->setActive(true);
    // The name must match the one given to registerScene, spelling included. Nothing here resets
    // payout_; the next card depends on this load building a new controller.
    engine::Engine::instance().loadScene("Sratch");
}

// ---- the cover ---------------------------------------------------------------------------

namespace {
constexpr int kCellPixels = 2;
// The card's inner frame is rounded; the cover's corners follow it (in cover pixels).
constexpr float kCornerRadius = 4;

// Clamps the pixel's centre to the rectangle inset by the radius and measures the distance to that
// point, which is zero away from the corners. Pixel (0,0) has its centre 3.5 from (4,4) on each
// axis: 24.5 is over 16, so it is outside. Pixel (1,1) gives 12.5 and is inside.
bool insideRoundedCover(int px, int py, int width, int height) {
    const float x = float(px) + 0.5f, y = float(py) + 0.5f;
    const float cx = std::clamp(x, kCornerRadius, float(width) - kCornerRadius);
    const float cy = std::clamp(y, kCornerRadius, float(height) - kCornerRadius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= kCornerRadius * kCornerRadius;
}
uint32_t rgba(int r, int g, int b, int a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
} // namespace

void ScratchCardEffect::awake() {
    // True means still covered. The 45 by 30 cells at 2 pixels each make a 90 by 60 picture,
    // stretched over the node.
    cells_.assign(size_t(kColumns * kRows), true);
    cover_ = std::make_shared<engine::PixelImage>();
    cover_->width = kColumns * kCellPixels;
    cover_->height = kRows * kCellPixels;
    cover_->rgba.assign(size_t(cover_->width * cover_->height), 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) paintCell(c, r, true);
    engine::Picture p;
    // The picture shares cover_'s pixels, so later paintCell writes reach it without setting it
    // again.
    p.pixels = cover_;
    // The node carries the picture (and a tap area); components are not added while waking.
    if (auto* img = node().get<engine::Image>()) img->setPicture(p);
}

void ScratchCardEffect::paintCell(int col, int row, bool covered) {
    for (int y = 0; y < kCellPixels; ++y)
        for (int x = 0; x < kCellPixels; ++x) {
            const int px = col * kCellPixels + x, py = row * kCellPixels + y;
            uint32_t colour = 0;
            if (covered && insideRoundedCover(px, py, cover_->width, cover_->height)) {
                // Brushed silver with a faint diagonal sheen.
                const int shade = 178 + ((px * 7 + py * 13) % 23) + ((px + py) % 18 < 3 ? 30 : 0);
                // Shade runs from 178 to 230. Pixel (1,1) gets 178 + 20 + 30 = 228, as it lies on
                // the sheen stripe, with blue at 238. Pixels outside the corners or in cleared
                // cells stay 0, fully transparent.
                colour = rgba(shade, shade, std::min(255, shade + 10), 255);
            }
            cover_->rgba[size_t(py * cover_->width + px)] = colour;
        }
}

void ScratchCardEffect::stamp(engine::Vec2 local) {
    ++stamps_;
    const engine::Vec2 size = node().size();
    if (size.x <= 0 || size.y <= 0) return;
    // On a 456 by 296 cover a cell is about 10.1 by 9.9 units, so the radius of 30 clears roughly
    // three cells each way. The centre (0,0) maps to (228,148) from the top-left.
    const float cellW = size.x / kColumns, cellH = size.y / kRows;
    // Local units from the centre (y up) to cell indices from the top-left.
    const float fx = local.x + size.x / 2, fy = size.y / 2 - local.y;
    bool changed = false;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const float cx = (float(c) + 0.5f) * cellW, cy = (float(r) + 0.5f) * cellH;
            const float dx = cx - fx, dy = cy - fy;
            if (dx * dx + dy * dy > kStampRadius * kStampRadius) continue;
            auto cell = cells_[size_t(r * kColumns + c)];
            if (!cell) continue;
            cells_[size_t(r * kColumns + c)] = false;
            paintCell(c, r, false);
            changed = true;
        }
    // A stamp over cells already clear changes no pixel and skips the touch.
    if (changed) cover_->touch();
}

float ScratchCardEffect::cleared() const {
    size_t open = 0;
    for (bool c : cells_) open += !c;
    // Before awake there are no cells, and the check avoids dividing zero by zero.
    return cells_.empty() ? 0.f : float(open) / float(cells_.size());
}

void ScratchCardEffect::update() {
    const engine::Vec2 world = engine::Input::pointerPosition();
    const bool over = node().containsWorldPoint(world);
    // A scratch must begin on the cover but may then slide off it and back. scheduled_ is never
    // cleared, so later touches do not start a second timer.
    if (engine::Input::pointerDown() && over) {
        ISpressd = true;
        if (!scheduled_) {
            scheduled_ = true;
            routines.start(revealLater());
        }
    }
    if (ISpressd) stamp(node().worldToLocal(world));
    // Checked after the stamp, so a tap pressed and released within one frame still clears its
    // spot.
    if (engine::Input::pointerUp()) ISpressd = false;
}

engine::Routine ScratchCardEffect::revealLater() {
    co_await engine::wait(scratch::kRevealSeconds);
    // Without a controller the collect area still appears, but the cover stays on.
    if (Scratch_Manager::Instance) Scratch_Manager::Instance->reveal();
    else if (btncollect) btncollect->setActive(true);
}

// ---- small pieces ------------------------------------------------------------------------

void OnEneblePenal::onEnable() {
    if (Scratch_Manager::Instance) Scratch_Manager::Instance->ChangTxt();
}

void textmashcoindiamond::update() {
    if (coin) coin->setText(engine::groupDigits(wallet::readInt(wallet::keys::chips)));
    if (diamond) diamond->setText(engine::groupDigits(Diamond_Manager::Daimond));
}
