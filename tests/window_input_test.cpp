// Input as a window delivers it: mouse events at the middle of what is drawn, pumped through the
// front end, and frames whose steps the window's loop makes of real elapsed time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ads/simulated_ad_network.h"
#include "app/app.h"
#include "app/frame_step.h"
#include "highlow/card_views.h"
#include "highlow/game_manager_new.h"
#include "highlow/ui_manager.h"
#include "platform/sdl/sdl_front.h"
#include "platform/settings.h"
#include "rewards/spinner.h"
#include "support/headless.h"

using engine::Button;
using engine::Node;

namespace {

class WindowInputTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        openFront();
    }
    void TearDown() override {
        front.shutdown();
        HeadlessTest::TearDown();
    }
    void openFront() {
        engine::SdlFront::Config cfg;
        cfg.assetsDir = MINDI_ASSETS_DIR;  // a window on SDL's dummy driver, 1280 x 720
        ASSERT_TRUE(front.init(cfg));
    }
    // Where the last frame drew the middle of n, in window pixels.
    SDL_Point middle(const Node& n) {
        const engine::Rect r = eng().windowRect(n);
        return {int(r.x + r.w / 2), int(r.y + r.h / 2)};
    }
    static void mouse(Uint32 type, SDL_Point p) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.x = p.x;
        ev.button.y = p.y;
        SDL_PushEvent(&ev);
    }
    // A left click at the middle of n as last drawn, then the frame that takes it.
    void click(const Node& n) {
        front.render();
        const SDL_Point p = middle(n);
        mouse(SDL_MOUSEBUTTONDOWN, p);
        mouse(SDL_MOUSEBUTTONUP, p);
        front.pumpEvents(0);
        step();
    }
    bool showing(const Node* n) { return n && n->activeInHierarchy(); }

    // Every button shown now whose middle nothing else covers: a press at that middle, as the
    // window delivers it, is taken by that button (it is let go off the canvas: nothing clicks).
    // Returns how many were pressed.
    int pressEveryShownButton() {
        front.render();
        std::vector<Node*> buttons;
        std::function<void(Node&)> walk = [&](Node& n) {
            if (!n.activeInHierarchy()) return;
            if (auto* b = n.get<Button>(); b && b->interactable && b->enabled()) buttons.push_back(&n);
            for (size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i));
        };
        if (eng().sceneRoot()) walk(*eng().sceneRoot());
        walk(eng().persistentRoot());
        int pressed = 0;
        for (Node* n : buttons) {
            const engine::Rect r = n->localRect();
            Node* hit = eng().hitTest(n->worldMatrix().apply({r.x + r.w / 2, r.y + r.h / 2}));
            if (!hit || !(hit == n || n->isAncestorOf(hit))) continue;  // something else is in front
            mouse(SDL_MOUSEBUTTONDOWN, middle(*n));
            front.pumpEvents(0);
            eng().frame(0);
            EXPECT_TRUE(n->get<Button>()->pressed) << n->path() << " did not take the press at its middle";
            mouse(SDL_MOUSEBUTTONUP, {-50, -50});
            front.pumpEvents(0);
            eng().frame(0);
            ++pressed;
        }
        return pressed;
    }

    engine::SdlFront front;
};

// Every scene as it opens, the lobby's wheel, and the simulated adverts: each shown button takes
// a press at its middle, and the round icon buttons (the adverts' close cross, the wheel's back
// arrow, the scratch card's home button) do what they say when clicked there.
TEST_F(WindowInputTest, EveryShownButtonTakesAPressAtItsMiddle) {
    for (const std::string scene : {"TitleScene", "HelpScene", "OnlineGame", "HighLow", "Sratch"}) {
        SCOPED_TRACE(scene);
        front.shutdown();
        eng().reset();
        registerScenes();
        openFront();
        engine::Store::instance().setInt("chips", 100000);
        engine::Store::instance().setInt("Daimond", 20);
        load(scene);
        advance(scene == "OnlineGame" ? 12 : 4);  // the table's first-turn notice covers it for 4 s
        EXPECT_GT(pressEveryShownButton(), 0);
        if (scene == "Sratch") {
            Node* home = node("TopBar/Home");
            ASSERT_TRUE(showing(home));
            click(*home);
            advance(1.5);
            EXPECT_EQ(eng().sceneName(), "TitleScene") << "home leaves the scratch card";
        }
        if (scene == "TitleScene") {
            Node* spin = node("Buttons/BottomBar/SpinButton");
            ASSERT_TRUE(showing(spin));
            click(*spin);
            advance(1);
            Node* wheel = Spinner::Instance ? &Spinner::Instance->node() : nullptr;
            ASSERT_TRUE(showing(wheel));
            EXPECT_GT(pressEveryShownButton(), 0);
            click(*wheel->find("btnback"));
            EXPECT_FALSE(showing(wheel)) << "the back arrow closes the wheel";
        }
    }
}

TEST_F(WindowInputTest, TheAdvertsCloseCrossClosesThem) {
    eng().registerScene("Under", [](Node& root) { root.addChild("Felt"); });
    load("Under");
    auto network = std::make_unique<SimulatedAdNetwork>(AdPlay::Player);
    SimulatedAdNetwork* ads = network.get();
    AdNetwork::set(std::move(network));
    ads->init("key", {AdNetwork::kInterstitialUnit, AdNetwork::kRewardedVideoUnit});
    AdOverlay* overlay = eng().persistentRoot().find("AdOverlay")->get<AdOverlay>();
    ASSERT_TRUE(advanceUntil([&] { return overlay->rewardedAvailable(); }, 30));

    ads->showRewardedVideo(AdNetwork::kDefaultPlacement);
    step();
    ASSERT_TRUE(overlay->showing());
    EXPECT_GT(pressEveryShownButton(), 0);
    click(*overlay->RewardedClose);
    EXPECT_FALSE(overlay->showing()) << "the rewarded video's cross";

    ads->loadInterstitial();
    ASSERT_TRUE(advanceUntil([&] { return overlay->interstitialReady(); }, 30));
    ads->showInterstitial();
    ASSERT_TRUE(advanceUntil([&] { return showing(overlay->InterstitialClose); }, 30));
    EXPECT_GT(pressEveryShownButton(), 0);
    click(*overlay->InterstitialClose);
    EXPECT_FALSE(overlay->showing()) << "the interstitial's cross";
    AdNetwork::set(nullptr);
}

// The window's loop as the game runs it: it rests while nothing moves (until the next deadline,
// at most half a second), pumps events, and steps a frame by windowFrameStep of the real time.
class RealTimeLoop {
public:
    RealTimeLoop(engine::SdlFront& front) : front_(front), last_(clock::now()) {}
    // One turn of the loop; `duringRest` runs (with the rest chosen) before the loop waits.
    void turn(const std::function<void(double rest)>& duringRest = {}) {
        auto& eng = engine::Engine::instance();
        const int fps = front_.frameRate(engine::Time::targetFrameRate());
        const auto due = last_ + std::chrono::nanoseconds(1000000000 / fps);
        double wait = 0;
        if (!eng.busy()) {
            const double d = eng.secondsToNextDeadline();
            wait = d < 0 ? 0.5 : d;
            wait = std::max(wait, std::chrono::duration<double>(due - clock::now()).count());
        } else {
            std::this_thread::sleep_until(due);
        }
        if (wait > 0 && duringRest) duringRest(wait);
        front_.pumpEvents(wait);
        const auto now = clock::now();
        const FrameStep st = windowFrameStep(std::chrono::duration<double>(now - last_).count(), wait, fps);
        last_ = now;
        eng.passRest(st.rest);
        eng.frame(st.frame);
        ++frames;
        if (engine::takeVisualChange()) front_.render();
    }
    int frames = 0;

private:
    using clock = std::chrono::steady_clock;
    engine::SdlFront& front_;
    clock::time_point last_;
};

// A High-Low guess clicked after the player thought for 2 s: the card it deals flies its 0.3 s
// over many frames, however long the loop rested before the click.
TEST_F(WindowInputTest, ACardDealtAfterARestFliesItsWholeFlight) {
    registerScenes();
    engine::Store::instance().setInt("Daimond", 10);
    load("HighLow");
    auto menuReady = [] { return UIManager::instance && UIManager::instance->CheckIfBusy(AnimBool::MainMenu) && !UIManager::instance->isBusy; };
    ASSERT_TRUE(advanceUntil(menuReady, 5));
    ASSERT_TRUE(tap("HighLow/Canvas/MainMenu/PlayButton"));
    auto playerTurn = [] {
        return GameManagerNew::instance && GameManagerNew::instance->currentTurn == GameTurn::Player &&
               !UIManager::instance->isBusy;
    };
    ASSERT_TRUE(advanceUntil(playerTurn, 10));
    HandUI& hand = *HandUI::instance;
    const size_t before = hand.cards.size();
    Node* higher = node("HighLow/Canvas/InGame/HigherButton");
    ASSERT_TRUE(showing(higher));
    front.render();
    const SDL_Point at = middle(*higher);

    RealTimeLoop loop(front);
    const auto restStart = std::chrono::steady_clock::now();
    bool clicked = false;
    while (!clicked) {
        ASSERT_LT(std::chrono::steady_clock::now() - restStart, std::chrono::seconds(6));
        loop.turn([&](double rest) {
            // The click comes late in a rest, once 2 s have gone by without input.
            if (std::chrono::steady_clock::now() - restStart < std::chrono::milliseconds(1600) || rest < 0.3) return;
            std::this_thread::sleep_for(std::chrono::duration<double>(rest * 0.9));
            mouse(SDL_MOUSEBUTTONDOWN, at);
            mouse(SDL_MOUSEBUTTONUP, at);
            clicked = true;
        });
    }
    EXPECT_GE(std::chrono::steady_clock::now() - restStart, std::chrono::seconds(2));
    // The new card: from its first frame in flight to the frame it lands.
    CardUI* card = nullptr;
    double flightStart = -1, landed = -1;
    int flightFrames = 0;
    for (int i = 0; i < 200 && landed < 0; ++i) {
        if (!card && hand.cards.size() > before) {
            card = hand.cards.back();
            flightStart = engine::Time::unscaledTime() - engine::Time::unscaledDeltaTime();
        }
        if (card && card->where == CardUI::Where::Hand) {
            landed = engine::Time::unscaledTime();
            break;
        }
        if (card) ++flightFrames;
        loop.turn();
    }
    ASSERT_NE(card, nullptr) << "the guess dealt no card";
    ASSERT_GE(landed, 0) << "the card never landed";
    const double flight = landed - flightStart;
    EXPECT_GE(flight, 0.3) << "over " << flightFrames << " frames";
    EXPECT_LT(flight, 0.6) << "over " << flightFrames << " frames";
    EXPECT_GE(flightFrames, 5);
    RecordProperty("flight_seconds", std::to_string(flight));
}

} // namespace
