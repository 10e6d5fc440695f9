/*
 * Small value types for positions, colours, boxes and rotations, with the arithmetic the node tree
 * builds on. They are copied freely and own nothing. Equality compares floats exactly, with no
 * tolerance, which suits checks for "was this the same value again" but not for computed results.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    // z may be left out, so a 2D point converts to a Vec3 on the plane z = 0.
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};

// t is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range run past
// the ends.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 to 0..1, so 51 becomes 0.2. Values outside the range are not clamped.
    static constexpr Color rgba8(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
};

inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
    // Edges count as inside on all four sides, so two boxes that touch both contain a point on the
    // shared edge, and a box of zero size still contains its own corner.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
};

// Rotations are Euler degrees (x, y, z), applied z first for the 2D canvas; y tilts a card
// about its vertical axis (drawn as a horizontal squeeze), x about the horizontal one.
struct Quat {
    // The default is the identity, no rotation; w is the scalar part.
    float w = 1, x = 0, y = 0, z = 0;
    static Quat fromEuler(Vec3 deg);
    Vec3 toEuler() const;
    static Quat slerp(Quat a, Quat b, float t);
    static float angle(Quat a, Quat b);  // degrees between two rotations
};

// Multiply degrees by this to get radians; dividing radians by it goes back to degrees.
constexpr float kDegToRad = 3.14159265358979f / 180.f;

} // namespace engine
