/*
 * Spawns tagged child nodes that fly outwards, fade, and are destroyed after `seconds`. Each
 * Play() adds its own set, so bursts may overlap, and alive() counts them together by tag.
 */
#include "presentation/particle_burst.h"

#include <cmath>

#include "platform/tween.h"
#include "platform/ui.h"

void ParticleBurst::Play() {
    ++bursts_;
    constexpr float kGoldenAngle = 2.39996323f;
    for (int i = 0; i < count; ++i) {
        engine::Node& p = node().addChild("Particle");
        p.tag = "Particle";
        p.setSize({size, size});
        auto& img = picture.empty() ? p.add<engine::Image>(engine::Picture{}, color)
                                    : p.add<engine::Image>(engine::Picture::asset(picture), color);
        if (picture.empty()) img.cornerRadius = size / 2;
        // An even spread of directions and reaches, turned a little from burst to burst.
        const float a = float(i) * kGoldenAngle + float(bursts_) * 0.7f;
        // The reach lies between 55% and 100% of distance: at 170, particle 0 flies 93.5 and
        // particle 1 about 141.
        const float reach = distance * (0.55f + 0.45f * std::fmod(float(i) * 0.618034f, 1.0f));
        engine::Tweens::moveLocal(p, {std::cos(a) * reach, std::sin(a) * reach, 0}, seconds)
            ->setEase(engine::Ease::OutCubic);
        engine::Tweens::fade(img, 0, seconds)->setEase(engine::Ease::InQuad);
        // The particle may be gone before the call fires, so the callback holds a NodeRef and
        // checks it.
        engine::NodeRef ref = p.ref();
        engine::Tweens::delayedCall(seconds, [ref] {
            if (engine::Node* n = ref.get()) n->destroy();
        }, &p);
    }
}

int ParticleBurst::alive() const {
    int n = 0;
    for (const auto& c : node().children())
        if (c->tag == "Particle" && !c->destroyPending()) ++n;
    return n;
}
