/*
 * Converts between Euler degrees and unit quaternions, blends two rotations and measures the angle
 * between them. The formulas expect unit length and do not normalise their input.
 */
#include "platform/math.h"

#include <algorithm>

namespace engine {

// Built from half angles: (0, 0, 90) gives w = z = 0.707 and x = y = 0.
Quat Quat::fromEuler(Vec3 deg) {
    // Z, then X, then Y (the usual game-engine order).
    float cx = std::cos(deg.x * kDegToRad / 2), sx = std::sin(deg.x * kDegToRad / 2);
    float cy = std::cos(deg.y * kDegToRad / 2), sy = std::sin(deg.y * kDegToRad / 2);
    float cz = std::cos(deg.z * kDegToRad / 2), sz = std::sin(deg.z * kDegToRad / 2);
    Quat q;
    q.w = cy * cx * cz + sy * sx * sz;
    q.x = cy * sx * cz + sy * cx * sz;
    q.y = sy * cx * cz - cy * sx * sz;
    q.z = cy * cx * sz - sy * sx * cz;
    return q;
}

Vec3 Quat::toEuler() const {
    const float rad = 1.f / kDegToRad;
    float sinx = 2 * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sinx = std::clamp(sinx, -1.f, 1.f);
    float ex = std::asin(sinx);
    float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
    float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    // Negative angles move up a full turn, so -30 comes back as 330.
    auto wrap = [](float d) { return d < 0 ? d + 360.f : d; };
    return {wrap(ex * rad), wrap(ey * rad), wrap(ez * rad)};
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0) { b = {-b.w, -b.x, -b.y, -b.z}; d = -d; }
    // Nearly equal rotations make sin(th) almost 0, and the division below would lose precision. A
    // straight blend, scaled back to unit length, is close enough there.
    if (d > 0.9995f) {
        Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        float n = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
        return {r.w / n, r.x / n, r.y / n, r.z / n};
    }
    float th = std::acos(d), s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

float Quat::angle(Quat a, Quat b) {
    // The absolute value treats q and -q as equal. Identity against 90 degrees about z gives d =
    // 0.707, a half angle of 45, and so 90.
    float d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    d = std::min(d, 1.f);
    return 2 * std::acos(d) / kDegToRad;
}

} // namespace engine
