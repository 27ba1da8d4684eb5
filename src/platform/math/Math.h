/*
 * Vectors, colours, rectangles, quaternions, rays and matrices as plain values, with the short
 * operations inline. Operators return new values, apart from += and -= on Vector3, which change
 * their left side. Default values are usable as they stand: vectors are zero, a colour is opaque
 * black, and a quaternion or matrix is the identity. Rotations are composed as quaternions and
 * become matrices through TRS.
 */
#pragma once
// Small value types shared by the engine layer and the game. Single precision throughout:
// the game's rules depend on exact float results.
#include <cmath>
#include <cstdint>

struct Vector2 {
    float x = 0.0f, y = 0.0f;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Compares exactly, without a tolerance: 0 equals -0, and a NaN equals nothing, itself
    // included.
    constexpr bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    Vector3 Normalized() const {
        float m = Magnitude();
        // A zero vector stays zero instead of becoming NaN, so callers that need a unit length
        // must check for it.
        return m > 0.0f ? *this / m : Vector3{};
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments matters: Cross of x and y is +z, Cross of y and x is -z.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 zero() { return {}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
};

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // Alpha is scaled too, and nothing is clamped, so sums and differences may leave 0..1.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    // 0xRRGGBB with full alpha.
    static constexpr Color Hex(uint32_t rgb, float a = 1.0f) {
        // Each byte is shifted down and divided by 255: 0xFF8000 gives red 1, green 128 / 255 =
        // 0.502 and blue 0. The top eight bits of rgb are ignored, and alpha comes from the second
        // argument.
        return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f, a};
    }
};

// A rectangle with its origin at (x, y); contains the left and bottom edges, not the right and top.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector3 center() const { return {x + width * 0.5f, y + height * 0.5f, 0.0f}; }
    constexpr bool Contains(Vector3 p) const {
        // Leaving out the far edges means that two rectangles side by side never both claim the
        // point between them: with x = 0 and width 10, 0 is inside and 10 is not. An empty or
        // negative size contains nothing, and z is ignored.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    constexpr bool Contains(Vector2 p) const { return Contains(Vector3{p.x, p.y, 0.0f}); }
    constexpr bool operator==(const Rect&) const = default;
};

struct Quaternion {
    // The vector part comes first and w last, the order every brace initializer has to follow. w =
    // 1 makes the default no rotation.
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    constexpr bool operator==(const Quaternion&) const = default;
    static constexpr Quaternion identity() { return {}; }
    // Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
    static Quaternion Euler(float ex, float ey, float ez);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // In a * b the rotation b is applied first, then a.
    Quaternion operator*(const Quaternion& o) const;
    Vector3 operator*(Vector3 v) const;  // rotates v
    // Flipping the vector part undoes a rotation only for a unit quaternion; the length is not
    // divided out.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Vector3 EulerAngles() const;
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    // d is a distance in world units as long as direction has unit length, and a negative d lies
    // behind the origin.
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

// Column-major 4x4 matrix, enough for transforms and cameras.
struct Matrix4 {
    // Four columns one after another, with the translation in m[12] to m[14]. The identity default
    // matters: Orthographic sets only the entries that differ from it.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Matrix4 Orthographic(float halfHeight, float aspect, float nearZ, float farZ);
    Matrix4 operator*(const Matrix4& o) const;
    // Needed for projections and their inverses, where w is not 1.
    Vector3 MultiplyPoint(Vector3 p) const;     // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine only
    Vector3 MultiplyVector(Vector3 v) const;
    // The bottom row times the point; it is 1 for a matrix built by TRS.
    float W(Vector3 p) const { return m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]; }
    // The identity when the matrix has no inverse (a zero scale); TryInverse tells.
    Matrix4 Inverse() const;
    // Returns false and leaves out untouched when there is no inverse. Use it where the identity
    // would pass for a real answer, as the ray cast does.
    bool TryInverse(Matrix4& out) const;
    // The column picks the group of four: at(0, 3) is m[12], the x translation.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

namespace Mathf {
constexpr float PI = 3.14159265358979f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
// Both comparisons fail for a NaN, so it passes through unchanged.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// t is held to 0..1, so Lerp(10, 20, 1.5) stops at 20, while LerpUnclamped runs on to 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace Mathf
