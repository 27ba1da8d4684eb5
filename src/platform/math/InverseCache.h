#pragma once
// The inverse of the matrix last asked about, kept: a transform that stands still is inverted once, not
// on every ray or touch. The same bits in give the same inverse out, so the results are those of
// inverting every time.
#include <cstring>

#include "platform/math/Math.h"

class InverseCache {
public:
    // As m.TryInverse(out).
    bool TryInverse(const Matrix4& m, Matrix4& out) {
        if (!_valid || std::memcmp(_of.m, m.m, sizeof m.m) != 0) {
            _of = m;
            _ok = m.TryInverse(_inverse);
            _valid = true;
        }
        out = _inverse;
        return _ok;
    }
    // As m.Inverse(): the identity when there is none.
    Matrix4 Inverse(const Matrix4& m) {
        Matrix4 out;
        return TryInverse(m, out) ? out : Matrix4{};
    }

private:
    Matrix4 _of;
    Matrix4 _inverse;
    bool _ok = false;
    bool _valid = false;
};
