#include "rewards/spin_wheel.h"

#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/text_util.h"
#include "presentation/dialogs.h"
#include "presentation/particle_burst.h"
#include "presentation/scene_build.h"
#include "rewards/spinner.h"
#include "rewards/spinner_rules.h"
#include "state/wallet.h"

using engine::Color;
using engine::Node;
using engine::Vec2;

namespace {

constexpr float kRadius = 230;
constexpr Vec2 kWheelCentre{-230, -30};
constexpr Color kGold = Color::rgba8(255, 214, 102);
constexpr Color kText = Color::rgba8(240, 234, 252);
constexpr Color kShadow = Color::rgba8(20, 0, 40, 170);
// Chips segments warm, diamonds cool, alternating round the wheel.
constexpr Color kSegmentColours[spinner::kSegments] = {
    Color::rgba8(232, 72, 86),  Color::rgba8(60, 128, 232), Color::rgba8(246, 160, 38), Color::rgba8(40, 170, 150),
    Color::rgba8(214, 70, 170), Color::rgba8(250, 196, 48), Color::rgba8(112, 84, 220), Color::rgba8(40, 190, 90),
};

using scene_build::picture;
using scene_build::place;
const scene_build::Labels<Vec2> text{{.color = kText, .bold = true, .outline = kShadow}};

std::string segmentLabel(const spinner::Prize& p) {
    return engine::groupDigits(p.amount);
}

// Shows the stored balance from its first frame, and nine digits on one line.
Node& counter(Node& parent, const std::string& name, Vec2 pos, const std::string& icon, const wallet::KeyInfo& balance,
              engine::Text*& out) {
    Node& n = place(parent, name, pos, {180, 54});
    n.add<engine::Image>(engine::Picture{}, Color::rgba8(18, 6, 36, 190)).cornerRadius = 27;
    Node& i = place(n, "Icon", {-64, 0}, {42, 42});
    picture(i, icon);
    out = &text(n, "Text", engine::groupDigits(wallet::readInt(balance)), 26, {20, 0}, {120, 40}, Color::white());
    out->wrap = false;
    out->setFit(engine::TextFit::ShrinkThenEllipsis, 14);
    return n;
}

} // namespace

Node& buildSpinWheel(Node& parent) {
    Node& root = place(parent, "SpinWheel", {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    root.add<engine::Image>(engine::Picture{}, Color::rgba8(10, 2, 24, 242)).raycastTarget = true;
    root.tag = "OwnBackKey";  // the host leaves the back key to the wheel while it is open
    auto& s = root.add<Spinner>();
    Spinner* sp = &s;

    auto& title = text(root, "Title", "SPIN & WIN", 46, {0, 300}, {600, 60}, kGold);
    (void)title;
    Node& back = dialog_art::makeButton(root, "btnback", "ui/button_round.svg", "", {-580, 300, 0}, {72, 72},
                                        [sp] { sp->Close(); });
    dialog_art::makeButton(back, "Icon", "ui/icon_back.svg", "", {0, 0, 0}, {40, 40}, {})
        .get<engine::Button>()->setEnabled(false);
    s.btnback = back.get<engine::Button>();

    // The wheel: segment i lies 45 degrees times i from segment 0, which sits under the
    // pointer at the rest angle.
    Node& wheel = place(root, "Wheel", kWheelCentre, {2 * kRadius + 40, 2 * kRadius + 40});
    wheel.setLocalEulerAngles({0, 0, spinner::kRestAngle});
    s.background = &wheel;
    const float wedgeW = 2 * kRadius * std::sin(3.14159265f / 8) + 4;
    for (int i = 0; i < spinner::kSegments; ++i) {
        Node& seg = place(wheel, "elements" + std::to_string(i), {0, 0}, {wedgeW, kRadius + 2});
        seg.setPivot({0.5f, 0});
        // The wedge picture points up (90 degrees); segment i's centre line is at
        // 90 - rest + 45 i in the wheel's own frame.
        seg.setLocalEulerAngles({0, 0, -spinner::kRestAngle + spinner::kSegmentDegrees * float(i)});
        picture(seg, "rewards/wheel_segment.svg", kSegmentColours[i]);
        s.elements.push_back(&seg);
        const auto& prize = spinner::kPrizes[size_t(i)];
        // Label and icon along the centre line, read from the rim inwards.
        Node& icon = place(seg, "Icon", {0, kRadius * 0.78f}, {40, 40});
        picture(icon, prize.currency == spinner::Currency::Chips ? "ui/icon_coin.svg" : "ui/icon_diamond.svg");
        auto& label = text(seg, "Label", segmentLabel(prize), 26, {0, kRadius * 0.56f}, {110, 34}, Color::white());
        label.outline = Color::rgba8(0, 0, 0, 160);
    }
    Node& rim = place(wheel, "Rim", {0, 0}, {2 * kRadius + 40, 2 * kRadius + 40});
    picture(rim, "rewards/wheel_rim.svg");
    Node& hub = place(wheel, "Hub", {0, 0}, {96, 96});
    picture(hub, "rewards/wheel_hub.svg");

    Node& pointer = place(root, "decoration1", {kWheelCentre.x, kWheelCentre.y + kRadius + 44}, {56, 76});
    pointer.setPivot({0.5f, 0.72f});
    picture(pointer, "rewards/wheel_pointer.svg");
    s.decoration1 = &pointer;

    // The side panel: balances, the spin buttons and the clock.
    counter(root, "Chips", {260, 200}, "ui/icon_coin.svg", wallet::keys::chips, s.chips);
    counter(root, "Diamonds", {460, 200}, "ui/icon_diamond.svg", wallet::keys::Daimond, s.diamond);
    Node& spinBtn = dialog_art::makeButton(root, "Spinbtn", "ui/button_green.svg", "SPIN FREE", {360, 40, 0},
                                           {300, 92}, [sp] { sp->Spin(); });
    s.Spinbtn = &spinBtn;
    s.s_btn = spinBtn.get<engine::Button>();
    Node& videoBtn = dialog_art::makeButton(root, "videospinbtn", "ui/button_gold.svg", "VIDEO SPIN",
                                            {360, 40, 0}, {300, 92}, [sp] { sp->WatchAdSpin(); });
    s.videospinbtn = &videoBtn;
    s.v_s_btn = videoBtn.get<engine::Button>();
    s.videotxt = &text(root, "videotxt", Spinner::kVideoCaption, 22, {360, -36}, {460, 34}, kText, false);
    text(root, "NextFree", "", 20, {360, -86}, {460, 30}, kText, false);
    s.Rtime = &text(root, "Rtime", "00:00:00", 40, {360, -126}, {300, 50}, kGold);
    auto& hint = *root.find("NextFree")->get<engine::Text>();
    hint.setText("NEXT FREE SPIN IN");
    // The hint follows the clock's visibility.
    root.find("NextFree")->setParent(&s.Rtime->node());
    root.find("Rtime")->find("NextFree")->setLocalPosition({0, 40, 0});

    auto& fx = root.add<engine::AudioSource>();
    s.audiosrc = &fx;
    s.clips = {engine::AudioClip::asset("sounds/coin_jiggle.wav"), engine::AudioClip::asset("sounds/win.wav")};

    // The reward panel, with its own sequence.
    auto [panelRoot, panel] = dialog_art::makeDialog(root, "RewardPenal", {560, 380});
    panel.setLocalPosition({0, 0, 0});
    panel.setActive(true);
    panelRoot.setSize({engine::Engine::kWidth, engine::Engine::kHeight});
    panelRoot.add<engine::Image>(engine::Picture{}, Color::rgba8(0, 0, 0, 120)).raycastTarget = true;
    s.RewardPenal = &panelRoot;
    text(panel, "Title", "CONGRATULATIONS", 30, {0, 380 * dialog_art::kTitleBarCentre}, {480, 50}, kGold);
    Node& icon = place(panel, "cd", {0, 30}, {110, 110});
    s.cd = &picture(icon, "ui/icon_coin.svg");
    s.coinimg = engine::Picture::asset("ui/icon_coin.svg");
    s.diamondimg = engine::Picture::asset("ui/icon_diamond.svg");
    s.R_chips = &text(panel, "R_chips", "", 30, {0, -70}, {500, 44}, Color::white());
    Node& rewardTxt = text(panel, "Rewardtxt", "YOU WON!", 26, {0, -125}, {500, 40}, kGold).node();
    auto& gift = panelRoot.add<GiftPartical>();
    gift.Container = &panelRoot;
    gift.Rewardtxt = &rewardTxt;
    gift.audioSource = &panelRoot.add<engine::AudioSource>();
    gift.clip = {engine::AudioClip::asset("sounds/popup.wav"), engine::AudioClip::asset("sounds/chips_collect.wav")};
    Node& smoke = place(panel, "smoke", {0, 30}, {10, 10});
    auto& smokeFx = smoke.add<ParticleBurst>();
    smokeFx.color = Color::rgba8(255, 255, 255, 150);
    smokeFx.count = 16;
    smokeFx.size = 34;
    gift.smoke = &smoke;
    Node& coins = place(panel, "coinps", {0, 30}, {10, 10});
    auto& coinFx = coins.add<ParticleBurst>();
    coinFx.picture = "ui/icon_coin.svg";
    coinFx.count = 18;
    coinFx.distance = 240;
    gift.coinps = &coins;
    panelRoot.setActive(false);

    root.setActive(false);
    return root;
}
