/*
 * Drives the engine through scenes built in the tests and checks what came out of them: traces,
 * node transforms, click counts and dump text. A fixture registers a scene by name, loads it, then
 * moves simulated time with step and advance, so results are compared against exact times rather
 * than the wall clock. In the lifecycle and routine tests, Probe components write to one log
 * shared through gTrace, and the order of its entries is the evidence. The event, node and random
 * tests use their classes directly, with no scene loaded.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/event.h"
#include "platform/ui.h"
#include "tests/support/headless.h"

using namespace engine;

namespace {

// Points at the running fixture's log. SetUp sets it and TearDown clears it, because Probe has no
// other link to the fixture.
std::vector<std::string>* gTrace = nullptr;
// Drops the entry when no log is attached, so a Probe may outlive or precede the fixture's log.
void trace(std::string s) {
    if (gTrace) gTrace->push_back(std::move(s));
}

// Records its lifecycle and runs routines on request.
class Probe : public ComponentOf<Probe> {
public:
    std::string tag = "p";
    void awake() override { trace(tag + ":awake"); }
    void onEnable() override { trace(tag + ":enable"); }
    void start() override { trace(tag + ":start"); }
    void update() override {
        // Only the first update is traced. Later frames add nothing, which lets a test compare the
        // whole log or look at its last entry however many frames have run.
        if (!updated_) trace(tag + ":update");
        updated_ = true;
    }
    void onDisable() override { trace(tag + ":disable"); }
    void onDestroy() override { trace(tag + ":destroy"); }

    // Leaves three entries: one at once, then one after each wait stamped with game time in
    // milliseconds. With a = 0.5 and b = 0.1, started at 200 ms, the stamps are 700 and 800.
    Routine steps(std::string name, double a, double b) {
        trace(name + ":0");
        co_await wait(a);
        trace(name + ":1@" + std::to_string(Time::timeUs() / 1000));
        co_await wait(b);
        trace(name + ":2@" + std::to_string(Time::timeUs() / 1000));
    }
    Routine child(std::string name) {
        co_await wait(0.2);
        trace(name + ":child-done");
    }
    // Awaits the child directly instead of giving it to routines, so its own trace can only follow
    // the child's end.
    Routine parent(std::string name) {
        co_await child(name);
        trace(name + ":parent-done");
    }
    Routine guarded(std::string name) {
        // Lives in the coroutine's frame, so its destructor runs when a suspended routine is
        // destroyed as well as when it finishes. The unwound entry without the never entry
        // therefore means the routine was cancelled.
        struct Guard {
            std::string n;
            ~Guard() { trace(n + ":unwound"); }
        } g{name};
        // Longer than the time the test lets pass before it cancels the routine, so the routine is
        // still suspended here at that moment.
        co_await wait(10.0);
        trace(name + ":never");
    }
    // Stamps a frame number instead of a time, since a wait of zero may leave the clock where it
    // was.
    Routine zero(std::string name) {
        co_await wait(0.0);
        trace(name + ":after-zero@" + std::to_string(Time::frameCount()));
    }

    bool updated_ = false;
    // Suspended routines use this Probe through their this pointer, so their frames must go while
    // the other members still exist. Keep new members above this one.
    Routines routines;  // last: destroyed first
};

class EngineTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The log must be attached before a scene is loaded, or the awake and enable entries would
        // be lost.
        gTrace = &log;
        eng().registerScene("A", [](Node& root) { root.addChild("probe").add<Probe>().tag = "a"; });
        eng().registerScene("B", [](Node& root) { root.addChild("probe").add<Probe>().tag = "b"; });
    }
    void TearDown() override {
        // The base teardown comes first so that anything it traces still reaches log. The pointer
        // is cleared afterwards because log is destroyed with the fixture.
        HeadlessTest::TearDown();
        gTrace = nullptr;
    }
    // Looks the node up anew on each call, so after a scene change it gives the new scene's Probe.
    // The loaded scene must have a node called probe.
    Probe& probe() { return *node("probe")->get<Probe>(); }
    bool has(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
    std::vector<std::string> log;
};

TEST_F(EngineTest, LifecycleRunsInOrderAndSceneLoadDestroysTheOldScene) {
    load("A");
    step();
    eng().loadScene("B");
    step();
    // The old scene is disabled and destroyed before the new one wakes. The list stops at b:enable
    // because b starts and updates only in the following step.
    std::vector<std::string> want = {"a:awake", "a:enable", "a:start", "a:update", "a:disable", "a:destroy",
                                     "b:awake", "b:enable"};
    EXPECT_EQ(log, want);
    step();
    EXPECT_EQ(log.back(), "b:update");
}

TEST_F(EngineTest, RoutineStartsEagerlyAndWaitsAddUpExactly) {
    load("A");
    const int64_t t0 = Time::timeUs() / 1000;
    probe().routines.start(probe().steps("r", 0.5, 0.1));
    EXPECT_EQ(log.back(), "r:0");  // ran to its first wait inside start
    advance(1.0);
    // The stamps are exact, with no allowance for frame length. The second is 500 + 100 = 600 ms
    // after the start, so a wait that ends between two frames must not push the next one later.
    EXPECT_TRUE(has("r:1@" + std::to_string(t0 + 500))) << ::testing::PrintToString(log);
    EXPECT_TRUE(has("r:2@" + std::to_string(t0 + 600)));
}

TEST_F(EngineTest, RoutinesResumeInStartOrderAndWaitZeroYieldsAFrame) {
    load("A");
    // Holds the entry without its name prefix, so the same text serves both routines.
    const std::string at250 = "1@" + std::to_string(Time::timeUs() / 1000 + 250);
    probe().routines.start(probe().steps("first", 0.25, 0.25));
    probe().routines.start(probe().steps("second", 0.25, 0.25));
    int64_t frame = Time::frameCount();
    probe().routines.start(probe().zero("z"));
    // The routine must not run past a zero wait inside start itself. It resumes one frame later,
    // as the frame + 1 check below shows.
    EXPECT_FALSE(has("z:after-zero@" + std::to_string(frame)));
    advance(0.3);
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    ASSERT_TRUE(has("first:" + at250));
    EXPECT_LT(at("first:" + at250), at("second:" + at250));
    EXPECT_TRUE(has("z:after-zero@" + std::to_string(frame + 1)));
}

TEST_F(EngineTest, AwaitingARoutineWaitsForItToFinish) {
    load("A");
    probe().routines.start(probe().parent("n"));
    advance(0.1);
    EXPECT_FALSE(has("n:child-done"));
    advance(0.2);
    auto c = std::find(log.begin(), log.end(), "n:child-done");
    ASSERT_NE(c, log.end());
    // The parent resumes straight after the child ends, with no other entry between the two.
    EXPECT_EQ(*(c + 1), "n:parent-done");
}

TEST_F(EngineTest, RoutinesAreCancelledWhenTheirComponentDiesOrTheSceneUnloads) {
    load("A");
    probe().routines.start(probe().guarded("d"));
    node("probe")->destroy();
    EXPECT_FALSE(has("d:unwound"));  // deferred to the end of the frame
    step();
    EXPECT_TRUE(has("d:unwound"));

    load("B");
    probe().routines.start(probe().guarded("s"));
    eng().loadScene("A");
    step();
    EXPECT_TRUE(has("s:unwound"));
    // Passes the ten second wait of both routines, so one that had survived its component or scene
    // would have traced its never entry by now.
    advance(11);
    EXPECT_FALSE(has("s:never"));
    EXPECT_FALSE(has("d:never"));
}

TEST_F(EngineTest, TimeScaleZeroFreezesGameWaitsAndTweens) {
    load("A");
    Node& n = *node("probe");
    // Game time itself stops at scale zero, so this stamp still holds after the five frozen
    // seconds: 250 ms run before the freeze and the other 250 ms after it.
    const std::string due = "t:1@" + std::to_string(Time::timeUs() / 1000 + 500);
    probe().routines.start(probe().steps("t", 0.5, 0.5));
    Tweens::moveLocal(n, {100, 0, 0}, 1.0)->setEase(Ease::Linear);
    advance(0.25);
    Time::setTimeScale(0);
    float x = n.localPosition().x;
    advance(5);
    EXPECT_FALSE(has(due));
    EXPECT_FLOAT_EQ(n.localPosition().x, x);
    Time::setTimeScale(1);
    // Brings the routine to 0.25 + 0.3 = 0.55 s of game time, just past its 0.5 s wait.
    advance(0.3);
    EXPECT_TRUE(has(due));
}

TEST_F(EngineTest, DestroyDuringAFrameIsSafeAndDeferred) {
    eng().registerScene("Many", [](Node& root) {
        for (int i = 0; i < 5; ++i) root.addChild("n" + std::to_string(i)).add<Probe>().tag = std::to_string(i);
    });
    load("Many");
    Node* n2 = node("n2");
    NodeRef ref = n2->ref();
    // Two neighbours are marked in the same frame, so the removal has to cope with adjacent
    // entries while n4 after them stays.
    n2->destroy();
    node("n3")->destroy();
    // The reference follows the object's real lifetime, while the lookup by name already treats
    // the node as gone.
    EXPECT_TRUE(ref.alive());
    EXPECT_EQ(node("n2"), nullptr);  // lookups skip what is going
    step();
    EXPECT_FALSE(ref.alive());
    EXPECT_NE(node("n4"), nullptr);
    EXPECT_TRUE(has("2:destroy"));
}

TEST_F(EngineTest, TweenSequenceRunsStepsInOrderAndCompletes) {
    load("A");
    Node& n = *node("probe");
    std::vector<std::string> order;
    auto seq = Tweens::sequence(&n);
    seq->append(Tweens::moveLocal(n, {100, 0, 0}, 0.5));
    // Runs alongside the move instead of after it, so it adds no length. The callback comes at 0.5
    // s, the interval ends at 0.75 s and the rotation ends at 1.25 s.
    seq->join(Tweens::scale(n, 2.f, 0.5));
    // The cast truncates, so mid@100 also proves the move had fully reached its end value; 99.9
    // would give mid@99.
    seq->appendCallback([&] { order.push_back("mid@" + std::to_string(int(n.localPosition().x))); });
    seq->appendInterval(0.25);
    seq->append(Tweens::rotateLocal(n, {0, 0, 720}, 0.5, RotateMode::FastBeyond360));
    seq->onComplete([&] { order.push_back("done"); });
    advance(0.6);
    EXPECT_EQ(order, (std::vector<std::string>{"mid@100"}));
    EXPECT_FLOAT_EQ(n.localScale().x, 2);
    advance(1.0);
    EXPECT_EQ(order.back(), "done");
    // The angle is kept as 720 and not wrapped to 0, which is what tells two full turns from none.
    EXPECT_FLOAT_EQ(n.localEulerAngles().z, 720);
    EXPECT_EQ(Tweens::running(), 0u);
}

TEST_F(EngineTest, TweenDiesWithItsNodeAndReadsStartValueWhenItStarts) {
    load("A");
    Node& n = *node("probe");
    bool completed = false;
    Tweens::moveLocal(n, {50, 0, 0}, 0.5)->setDelay(0.5).onComplete([&] { completed = true; });
    n.setLocalPosition({40, 0, 0});  // moved before the delay ends: the tween starts from here
    // The delay takes 0.5 s, which leaves the tween 0.25 s into its 0.5 s run, so x lies strictly
    // between 40 and 50.
    advance(0.75);
    EXPECT_GT(n.localPosition().x, 40);
    EXPECT_LT(n.localPosition().x, 50);
    n.destroy();
    // Goes well past the moment the tween would have ended, so a completion call that outlived the
    // node would show up here.
    advance(1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tweens::running(), 0u);
}

TEST_F(EngineTest, IncrementalLoopsAddUpAndSpeedFactorScalesTime) {
    load("A");
    Node& n = *node("probe");
    auto spin = Tweens::rotateLocal(n, {0, 0, -360}, 1.0, RotateMode::LocalAxisAdd);
    spin->setEase(Ease::Linear).setLoops(-1, LoopType::Incremental).setId("spin");
    advance(2.5);
    // Each one second loop adds -360 to where the last one ended: 2.5 loops give -900.
    EXPECT_NEAR(n.localEulerAngles().z, -900, 1);
    Tweens::find("spin")->timeScale = 2;
    advance(0.5);
    // At double speed half a second counts as one full loop, so -900 becomes -1260.
    EXPECT_NEAR(n.localEulerAngles().z, -1260, 1);
    EXPECT_EQ(Tweens::kill("spin"), 1);
}

TEST_F(EngineTest, PunchScaleReturnsToRest) {
    load("A");
    Node& n = *node("probe");
    Tweens::punchScale(n, {0.5f, 0.5f, 0.5f}, 0.6);
    // Samples the scale in mid punch. The next advance brings the total to 0.7 s, past the 0.6 s
    // duration.
    advance(0.1);
    EXPECT_NE(n.localScale().x, 1);
    advance(0.6);
    EXPECT_FLOAT_EQ(n.localScale().x, 1);
}

// A window rests only while nothing moves: a playing clip keeps it drawing frame after frame, or
// a clip started before a rest would stand still through it.
TEST_F(EngineTest, APlayingClipKeepsTheLoopFromResting) {
    eng().registerScene("Clip", [](Node& root) { root.addChild("c").add<ClipPlayer>().frames = 30; });
    load("Clip");
    step();
    EXPECT_FALSE(eng().busy());
    node("c")->get<ClipPlayer>()->play();
    step();
    EXPECT_TRUE(eng().busy());
    advance(0.6);
    EXPECT_FALSE(node("c")->get<ClipPlayer>()->isPlaying());
    step();
    EXPECT_FALSE(eng().busy());
}

TEST(EventTest, DeliversInOrderAndHandlesUnsubscribeAndRaiseDuringDelivery) {
    Event<int> ev;
    std::vector<std::string> got;
    // Only the addresses matter: paired with a name, each one identifies a handler.
    int a = 0, b = 0;
    ev.add({&a, "h"}, [&](void*, int v) {
        got.push_back("a" + std::to_string(v));
        ev.removeOne({&b, "h"});  // removing a later handler during delivery: it is not called
        // Raises again from inside delivery, and the test on v stops it from recursing further.
        // Raising 1 gives a1, the nested raise gives a2, and b is already removed when the outer
        // delivery goes on.
        if (v == 1) ev.raise(nullptr, 2);
    });
    ev.add({&b, "h"}, [&](void*, int v) { got.push_back("b" + std::to_string(v)); });
    ev.raise(nullptr, 1);
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "a2"}));
}

TEST(EventTest, SameHandlerTwiceIsRemovedOneAtATime) {
    Event<> ev;
    int calls = 0, owner = 0;
    ev.add({&owner, "closed"}, [&](void*) { ++calls; });
    ev.add({&owner, "closed"}, [&](void*) { ++calls; });
    ev.raise(nullptr);
    EXPECT_EQ(calls, 2);
    // Takes away one of the two equal registrations, so the next raise adds a single call and the
    // count goes from 2 to 3.
    EXPECT_TRUE(ev.removeOne({&owner, "closed"}));
    ev.raise(nullptr);
    EXPECT_EQ(calls, 3);
    ev.removeOne({&owner, "closed"});
    ev.raise(nullptr);  // the built-in empty handler is still there
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ev.size(), 1u);
}

class InputTest : public HeadlessTest {};

TEST_F(InputTest, TapHitsTopmostButtonAndAShownPanelSwallowsTaps) {
    int clicks = 0;
    eng().registerScene("Tap", [&](Node& root) {
        Node& b = root.addChild("button");
        b.setSize({200, 80});
        b.add<Button>([&] { ++clicks; });
        // Added after the button and large enough to cover it, so it is in front once active. It
        // has no click handler, and raycastTarget alone makes it absorb the press.
        Node& panel = root.addChild("loading");
        panel.setSize({1280, 720});
        panel.add<Image>().raycastTarget = true;
        panel.setActive(false);
    });
    load("Tap");
    EXPECT_TRUE(tap("button"));
    EXPECT_EQ(clicks, 1);
    node("button")->get<Button>()->interactable = false;
    tap("button");
    EXPECT_EQ(clicks, 1);
    node("button")->get<Button>()->interactable = true;
    node("loading")->setActive(true);
    tap("button");
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, BackKeyIncludesBackspaceUnlessTyping) {
    eng().registerScene("Keys", [](Node& root) {
        Node& f = root.addChild("field");
        f.setSize({300, 60});
        f.add<InputField>();
    });
    load("Keys");
    eng().pressKey("Escape");
    // Uses up the Escape press before Watch exists, so that press is not in the count.
    eng().frame(kFrame);
    // The flag lives for the frame that processed the key; check inside a frame via a component.
    int backs = 0;
    struct Watch : ComponentOf<Watch> {
        int* n = nullptr;
        void update() override { if (Input::backDown()) ++*n; }
    };
    node("field")->add<Watch>().n = &backs;
    eng().pressKey("Backspace");
    step();
    EXPECT_EQ(backs, 1);
    // Gives the field the keyboard. From here Backspace edits the text, turning ab into a, and no
    // longer counts as back.
    tap("field");
    eng().typeText("ab");
    eng().pressKey("Backspace");
    step();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(node("field")->get<InputField>()->text, "a");
}

// Fanned cards: the middle of each but the last is under the next one. tap presses the middle, as
// a player would, and says so when something else is frontmost there; tapUncovered presses the
// part that shows.
TEST_F(InputTest, TapPressesTheMiddleAndSaysWhatCoversIt) {
    std::vector<int> hits;
    eng().registerScene("Fan", [&](Node& root) {
        for (int i = 0; i < 3; ++i) {
            Node& c = root.addChild("c" + std::to_string(i));
            c.setSize({110, 154});
            // Cards 110 wide and 40 apart overlap: c0 spans -55 to 55, c1 -15 to 95 and c2 25 to
            // 135. The middle of c0 at 0 is under c1 only, and c2 is uncovered.
            c.setLocalPosition({float(40 * i), 0, 0});
            // The index is captured by value because the loop variable is gone by the time a tap
            // arrives.
            c.add<TapHandler>().onTap = [&hits, i] { hits.push_back(i); };
        }
    });
    load("Fan");
    EXPECT_FALSE(tap("c0"));
    EXPECT_TRUE(logged("Tap on c0: its middle is covered by c1"));
    EXPECT_TRUE(tap("c2"));
    EXPECT_EQ(hits, (std::vector<int>{1, 2})) << "the press went to what is frontmost at the middle";
    hits.clear();
    for (const char* c : {"c0", "c1", "c2"}) EXPECT_TRUE(eng().tapUncovered(*node(c))) << c;
    EXPECT_EQ(hits, (std::vector<int>{0, 1, 2}));
}

// A press at the middle of a button, delivered as the window delivers it (down, up, then a frame),
// goes to the frontmost node under it that takes presses: an icon drawn as a button that cannot be
// pressed passes it to the button it sits in, while a disabled button on its own still stops it.
TEST_F(InputTest, APressGoesToTheFrontmostButtonThatTakesIt) {
    struct Case {
        const char* what;
        std::function<void(Node& outer)> dress;  // adds what sits over the outer button's middle
        int outerClicks;
    };
    const Case cases[] = {
        {"a switched-off button as its icon",
         [](Node& outer) {
             Node& icon = outer.addChild("Icon");
             icon.setSize({40, 40});
             icon.add<Button>().setEnabled(false);
         },
         1},
        {"a button that is not interactable as its icon",
         [](Node& outer) {
             Node& icon = outer.addChild("Icon");
             icon.setSize({40, 40});
             icon.add<Button>().interactable = false;
             icon.add<Image>();
         },
         1},
        {"an icon button inside an icon button",
         [](Node& outer) {
             // Two nested layers refuse the press here, so it has to climb through both to reach
             // the outer button.
             Node& a = outer.addChild("Icon");
             a.setSize({60, 60});
             a.add<Button>().interactable = false;
             Node& b = a.addChild("Glyph");
             b.setSize({30, 30});
             b.add<Button>().setEnabled(false);
         },
         1},
        {"a disabled button on top, not inside it",
         [](Node& outer) {
             // A sibling added after the outer button, so it is in front without being inside it.
             // There is no enclosing button to pass the press to, hence zero clicks.
             Node& cover = outer.parent()->addChild("Cover");
             cover.setSize({300, 300});
             cover.add<Button>().interactable = false;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        // The name is registered again for each case, and the builder refers to this iteration's
        // locals, so the scene must be loaded before the iteration ends.
        eng().registerScene("Icons", [&](Node& root) {
            Node& outer = root.addChild("Round");
            outer.setLocalPosition({100, 50, 0});
            outer.setSize({72, 72});
            outer.add<Image>();
            outer.add<Button>([&] { ++clicks; });
            c.dress(outer);
        });
        load("Icons");
        eng().pointerDown({100, 50});
        eng().pointerUp({100, 50});
        step();
        EXPECT_EQ(clicks, c.outerClicks);
    }
}

TEST(NodeTest, FindByPathCloneAndWorldPositions) {
    Node root("root");
    Node& card = root.addChild("card");
    card.addChild("cardFace").addChild("letter_top_left").add<Text>("10", 50);
    card.setLocalPosition({100, 50, 0});
    card.setLocalEulerAngles({0, 0, 90});
    Node& pip = card.find("cardFace")->addChild("pip");
    pip.setLocalPosition({10, 0, 0});
    EXPECT_NE(card.find("cardFace/letter_top_left"), nullptr);
    // The card's quarter turn takes the pip's offset (10, 0) to (0, 10), and adding the card's
    // position (100, 50) gives (100, 60).
    Vec3 w = pip.position();
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 60, 1e-3);

    auto copy = card.cloneTree();
    ASSERT_NE(copy->find("cardFace/letter_top_left"), nullptr);
    EXPECT_EQ(copy->find("cardFace/letter_top_left")->get<Text>()->text(), "10");

    // Reparenting keeps the world position unless asked not to.
    Node& other = root.addChild("other");
    other.setLocalPosition({-200, 0, 0});
    // With other at x = -200, keeping the world position means the pip's local x has to become
    // 300.
    pip.setParent(&other, true);
    EXPECT_NEAR(pip.position().x, 100, 1e-3);
    EXPECT_NEAR(pip.position().y, 60, 1e-3);
}

TEST(RandomTest, RangeExcludesUpperBoundAndEmptyRangeReturnsMin) {
    Random::seed(7);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        ++seen[v];
    }
    // 2000 draws over five values average 400 each, so 300 leaves room for chance while still
    // catching a skewed range. The fixed seed makes the counts repeatable.
    for (int c : seen) EXPECT_GT(c, 300);
    EXPECT_EQ(Random::range(3, 3), 3);
    // A reversed range counts as empty too and gives back its first argument.
    EXPECT_EQ(Random::range(4, 1), 4);
    Random::seed(99);
    int a = Random::range(0, 1000000);
    Random::seed(99);
    EXPECT_EQ(Random::range(0, 1000000), a);
}

} // namespace

namespace {
class DumpTest : public HeadlessTest {};

// Scripts under a real window click what the dump says, so the boxes must be window pixels.
TEST_F(DumpTest, NamesTheSceneAndGivesShownNodesTheirWindowBox) {
    eng().registerScene("Boxes", [](Node& root) {
        Node& b = root.addChild("button");
        b.setSize({200, 80});
        b.setLocalPosition({100, 50, 0});  // canvas: centre origin, y up
        b.add<Button>([] {});
        root.addChild("hidden").setActive(false);
    });
    load("Boxes");
    const std::vector<std::string> lines = [&] {
        std::ostringstream out;
        eng().dump(out);
        std::vector<std::string> all;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);) all.push_back(l);
        return all;
    }();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "scene: Boxes");
    // On a 1280 by 720 canvas the left edge is 640 + 100 - 100 = 640. The top is 360 - 50 - 40 =
    // 270, because window y runs down while canvas y runs up.
    EXPECT_EQ(lines[1], "button [shown] button=interactable rect=640,270,200,80");
    EXPECT_EQ(lines[2], "hidden [hidden]");

    // A window twice the canvas, letterboxed by 10 px at the top.
    eng().setPixelMapping({2.f, 0.f, 10.f});
    const Rect r = eng().windowRect(*node("button"));
    // The earlier box is doubled and then shifted: x = 640 * 2 = 1280, y = 270 * 2 + 10 = 550. The
    // size is only doubled.
    EXPECT_EQ(r, (Rect{1280, 550, 400, 160}));
}
} // namespace
