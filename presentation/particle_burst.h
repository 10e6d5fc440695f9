#pragma once
// A small burst of sparks or coins flying out from a node and fading: the stand-in for a
// particle effect. Deterministic, and independent of the game's random source.
#include <string>

#include "platform/math.h"
#include "platform/node.h"

class ParticleBurst : public engine::ComponentOf<ParticleBurst> {
public:
    std::string picture;  // each particle's picture; empty: a round flat dot
    engine::Color color = engine::Color::white();
    int count = 14;
    float size = 22;
    float distance = 170;
    double seconds = 0.9;

    void Play();
    // Particles still flying.
    int alive() const;

private:
    unsigned bursts_ = 0;
};
