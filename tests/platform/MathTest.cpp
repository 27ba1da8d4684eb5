// Value types: the rectangle's edge rule, Euler angles and rotation direction, matrix inverse.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"

namespace {
// Gives the shorter way round between two angles, from 0 to 180. 359.999 and 0 differ by 359.999,
// which becomes 0.001, so a result just short of a full turn still counts as equal.
float AngleDiff(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}
void ExpectNear(Vector3 a, Vector3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectIdentity(const Matrix4& m, float eps) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.at(r, c), r == c ? 1.0f : 0.0f, eps) << r << "," << c;
}
}  // namespace

TEST(Rect, ContainsItsLeftAndBottomEdgesButNotItsRightAndTop) {
    // Position, then size: x runs from 1 up to 4 and y from 2 up to 6. The cases sit on these
    // edges and just beside them.
    const Rect r{1.0f, 2.0f, 3.0f, 4.0f};
    struct Case {
        Vector3 p;
        bool inside;
    };
    const Case cases[] = {
        {{1.0f, 2.0f}, true},         {{4.0f, 3.0f}, false},    {{2.0f, 6.0f}, false},
        {{3.9999f, 5.9999f}, true},   {{0.9999f, 3.0f}, false}, {{2.0f, 1.9999f}, false},
        {{2.5f, 4.0f, 100.0f}, true}, {{4.0f, 6.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
        // The overload for two components has to agree. The case with z = 100 shows that the other
        // one ignores z.
        EXPECT_EQ(r.Contains(Vector2{c.p.x, c.p.y}), c.inside);
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    const Vector3 angles[] = {{0, 0, 0},    {30, 0, 0},      {0, 45, 0},    {0, 0, 60},
                              {10, 20, 30}, {-30, 120, 200}, {80, 270, 10}, {-85, -40, 359}};
    for (Vector3 e : angles) {
        Vector3 back = Quaternion::Euler(e).EulerAngles();
        EXPECT_LT(AngleDiff(back.x, e.x), 1e-3f) << e.x << " " << e.y << " " << e.z;
        EXPECT_LT(AngleDiff(back.y, e.y), 1e-3f);
        EXPECT_LT(AngleDiff(back.z, e.z), 1e-3f);
        // y comes back normalised, so -40 has to return as 320. AngleDiff alone would accept both.
        EXPECT_GE(back.y, 0.0f);
        EXPECT_LT(back.y, 360.0f);
    }
}

// Left-handed, z first, then x, then y.
TEST(Quaternion, RotatesLikeTheGameEngine) {
    struct Case {
        Vector3 euler, v, expected;
    };
    // The cases with two angles pin the order. For {90, 90, 0}, x first takes forward to (0, -1,
    // 0) and y leaves it there; y first would end at (1, 0, 0).
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},  {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.v, c.expected, 1e-5f);
}

TEST(Matrix4, InverseUndoesTheMatrix) {
    const Matrix4 matrices[] = {
        Matrix4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2.0f, 0.5f, 1.5f}),
        Matrix4::TRS({-4, 0, 9}, Quaternion::Euler(0, 0, 90), {1, 1, 1}),
        Matrix4::Perspective(60.0f, 750.0f / 1334.0f, 0.3f, 1000.0f),
        Matrix4::Orthographic(5.0f, 0.5f, 0.3f, 100.0f),
    };
    for (const Matrix4& m : matrices) {
        ExpectIdentity(m * m.Inverse(), 1e-4f);
        ExpectIdentity(m.Inverse() * m, 1e-4f);
    }
    // A scale of 0 on y flattens space, so the determinant is 0 and no inverse exists. TryInverse
    // reports that through its result.
    const Matrix4 flat = Matrix4::TRS({}, Quaternion::identity(), {1, 0, 1});
    Matrix4 inv;
    EXPECT_FALSE(flat.TryInverse(inv));
}
