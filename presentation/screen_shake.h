#pragma once
// Shakes a canvas for a moment (a wrong guess), then puts it back exactly where it was.
#include "platform/node.h"
#include "platform/routine.h"

class ScreenShake : public engine::ComponentOf<ScreenShake> {
public:
    static inline ScreenShake* instance = nullptr;

    engine::Node* _canvas = nullptr;
    float _shakeAmount = 1;
    double _duration = 1;
    double timeSpent = 0;

    // A shake already running starts over.
    void Shake();
    bool shaking() const { return routines.running() > 0; }

    ScreenShake() : ComponentOf(false) {}
    ScreenShake(const ScreenShake& o)
        : ComponentOf<ScreenShake>(o), _canvas(o._canvas), _shakeAmount(o._shakeAmount), _duration(o._duration) {}
    void awake() override;
    void onDestroy() override;

private:
    engine::Routine shake();
    engine::Routines routines;  // last
};
