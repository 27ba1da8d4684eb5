/*
 * Implements the rotations and matrices behind transforms and cameras. Angles become quaternions
 * through AngleAxis, TRS turns a quaternion into matrix columns by rotating the three axes, and
 * the projections map view space to clip space. Points then pass through the Multiply methods, of
 * which only MultiplyPoint divides by w. Inverse relies on TryInverse, which works in double and
 * rounds to float at the end.
 */
#include "platform/math/Math.h"

#include <utility>

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    Quaternion qx = AngleAxis(ex, {1, 0, 0});
    Quaternion qy = AngleAxis(ey, {0, 1, 0});
    Quaternion qz = AngleAxis(ez, {0, 0, 1});
    // The right-hand factor acts on a vector first, hence z, then x, then y. Another order gives
    // another rotation.
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // A quaternion holds half the angle: 90 degrees about x gives sin 45 = cos 45 = 0.7071 for
    // both x and w.
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Rotates with two cross products instead of two quaternion products. The shortcut holds only for
// a unit quaternion.
Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler() for the z-x-y order.
    float sinx = 2.0f * (w * x - y * z);
    // Rounding can carry the sine just past 1, where asin would return NaN.
    sinx = Mathf::Clamp(sinx, -1.0f, 1.0f);
    float ex = std::asin(sinx);
    float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    // Brings negative angles into the positive range: -90 becomes 270.
    auto wrap = [](float d) { return d < 0.0f ? d + 360.0f : d; };
    return {wrap(ex * Mathf::Rad2Deg), wrap(ey * Mathf::Rad2Deg), wrap(ez * Mathf::Rad2Deg)};
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4 M;
    // Each column is a rotated axis times its scale, so a point is scaled first, then rotated,
    // then moved by t.
    Vector3 cx = r * Vector3{1, 0, 0} * s.x;
    Vector3 cy = r * Vector3{0, 1, 0} * s.y;
    Vector3 cz = r * Vector3{0, 0, 1} * s.z;
    M.m[0] = cx.x;
    M.m[1] = cx.y;
    M.m[2] = cx.z;
    M.m[3] = 0;
    M.m[4] = cy.x;
    M.m[5] = cy.y;
    M.m[6] = cy.z;
    M.m[7] = 0;
    M.m[8] = cz.x;
    M.m[9] = cz.y;
    M.m[10] = cz.z;
    M.m[11] = 0;
    M.m[12] = t.x;
    M.m[13] = t.y;
    M.m[14] = t.z;
    M.m[15] = 1;
    return M;
}

// Left-handed view space (camera looks down +z), clip z in -1..1.
Matrix4 Matrix4::Perspective(float fovYDeg, float aspect, float n, float f) {
    Matrix4 M;
    float c = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    for (float& v : M.m) v = 0.0f;
    M.at(0, 0) = c / aspect;
    M.at(1, 1) = c;
    // Together with the next term this sends the near plane to -1 and the far plane to 1. With n =
    // 1 and f = 3 the terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, z = 3 gives (6 - 3) / 3 =
    // 1.
    M.at(2, 2) = (f + n) / (f - n);
    M.at(2, 3) = -2.0f * f * n / (f - n);
    // Copies the view depth into w, so the later divide makes distant things smaller.
    M.at(3, 2) = 1.0f;
    return M;
}

Matrix4 Matrix4::Orthographic(float halfHeight, float aspect, float n, float f) {
    Matrix4 M;
    // The matrix starts as the identity, so w stays 1 and depth doesn't change the size. With half
    // height 5 and aspect 2, x = 10 lands on the right edge, 1.
    M.at(0, 0) = 1.0f / (halfHeight * aspect);
    M.at(1, 1) = 1.0f / halfHeight;
    M.at(2, 2) = 2.0f / (f - n);
    M.at(2, 3) = -(f + n) / (f - n);
    return M;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 R;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += at(r, k) * o.at(k, c);
            R.at(r, c) = s;
        }
    return R;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    Vector3 v = MultiplyPoint3x4(p);
    float w = W(p);
    // A point with w = 0 has no finite image; it comes back undivided.
    return w != 0.0f ? v / w : v;
}

Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, as a direction has no position to move.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4 Matrix4::Inverse() const {
    Matrix4 r;
    return TryInverse(r) ? r : Matrix4{};
}

bool Matrix4::TryInverse(Matrix4& out) const {
    // Gauss-Jordan with partial pivoting, in double.
    double a[4][8];
    double largest = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The left half holds this matrix and the right half the identity. The row steps that
            // turn the left into the identity turn the right into the inverse.
            a[r][c] = at(r, c);
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
            largest = std::fmax(largest, std::fabs(a[r][c]));
        }
    if (largest == 0.0) return false;
    const double tiny = largest * 1e-12;  // relative: a collapsed axis leaves only rounding noise
    for (int c = 0; c < 4; ++c) {
        // Takes the largest entry left in the column as the pivot, which avoids dividing by zero
        // or by a needlessly small number.
        int piv = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        if (piv != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[piv][k]);
        double d = a[c][c];
        if (std::fabs(d) <= tiny) return false;
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                // Saved before the loop, which sets a[r][c] itself to zero at k == c.
                double f = a[r][c];
                for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
            }
    }
    // The result is written only on success, so a failed call leaves out as it was. As the work is
    // done on a copy, out may be this same matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.at(r, c) = static_cast<float>(a[r][c + 4]);
    return true;
}
