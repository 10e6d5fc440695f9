#pragma once
// A headless engine for tests: fixed frame time, seeded random, captured log, memory store.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/sdl/sdl_front.h"

// The SDL front end drawing offscreen, for tests that look at pixels or at what a frame draws.
inline engine::SdlFront::Config offscreenFront() {
    engine::SdlFront::Config cfg;
    cfg.headless = true;
    cfg.assetsDir = MINDI_ASSETS_DIR;
    return cfg;
}

class HeadlessTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        engine::Engine::instance().reset();
        engine::Random::seed(12345);
        engine::Log::setQuiet(true);
        engine::Log::setCapture(true);
        engine::Log::clearCaptured();
        engine::Audio::setRecording(true);
        engine::Audio::clearHistory();
        engine::Haptics::setRecording(true);
        engine::Haptics::clear();
        // Memory only: tests that need a file open one themselves.
        engine::Store::instance().close();
        engine::Store::instance().deleteAll();
        engine::Time::setTimeScale(1);
    }
    void TearDown() override {
        engine::Engine::instance().reset();
        engine::Log::setCapture(false);
        engine::Log::clearCaptured();
    }

    engine::Engine& eng() { return engine::Engine::instance(); }
    // Loads a registered scene and runs the frame that builds it.
    void load(const std::string& scene) {
        eng().loadScene(scene);
        eng().frame(kFrame);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng().frame(kFrame);
    }
    void advance(double seconds) { eng().advance(seconds, kFrame); }
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds) {
        return eng().advanceUntil(cond, maxSeconds, kFrame);
    }
    engine::Node* node(std::string_view path) { return eng().find(path); }
    bool tap(std::string_view path) {
        bool ok = eng().tap(path);
        return ok;
    }
    void back() { eng().pressBack(); step(); }
    bool logged(std::string_view s) const { return engine::Log::contains(s); }
    size_t loggedCount(std::string_view s) const { return engine::Log::count(s); }
    std::string dump() {
        std::ostringstream o;
        eng().dump(o);
        return o.str();
    }
    // The connectivity probe's page (tests point it at a loopback server).
    void setProbeUrl(const std::string& url) {
        engine::Settings s = engine::Settings::current();
        s.probeUrl = url;
        engine::Settings::setCurrent(s);
    }

    // Frames with real time between them, so a loopback server can answer.
    bool stepUntilReal(const std::function<bool()>& cond, double realSeconds = 5.0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > until) return false;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool shown(std::string_view path) {
        auto* n = node(path);
        return n && n->activeInHierarchy();
    }
};
