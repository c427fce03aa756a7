// Small value types shared by the engine and the game: vectors, colours, a rotation about
// the screen normal, and the rounding rule the board relies on (halves to the even neighbour).
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: mirrors the engine idiom

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector2 xy() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
};

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // 0xRRGGBB, the way the palettes are written down.
    static constexpr Color Hex(unsigned rgb, float alpha = 1.0f) {
        return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
    }
    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};

// A rotation about the axis facing the viewer: the only kind a flat board needs. Slerp takes
// the shorter way round, as a quaternion would.
struct Quaternion {
    float z = 0.0f;  // degrees, counter-clockwise

    static constexpr Quaternion Euler(float, float, float zDeg) { return Quaternion{zDeg}; }
    static constexpr Quaternion identity() { return Quaternion{0.0f}; }
    constexpr Quaternion operator*(Quaternion o) const { return Quaternion{z + o.z}; }
    constexpr bool operator==(const Quaternion&) const = default;
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        float delta = std::remainder(b.z - a.z, 360.0f);
        return Quaternion{a.z + delta * t};
    }
};

namespace Mathf {
// Nearest integer, a half going to the even neighbour.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// 3x^2 - 2x^3 with x clamped to [0, 1]: eases in and out.
inline float SmoothStep(float x) {
    x = Clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}
}  // namespace Mathf

}  // namespace engine
