#pragma once

// The rotation keys of a shape's animations: unit quaternions, interpolated and turned into
// the rotation part of a node's matrix.

#include "orvix/d3dtypes.h"

#include <cmath>

namespace orvix::model {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// Spherical interpolation along the shorter arc, then normalised: the keys of a rotation
// track are unit quaternions, so the normalisation only wipes out rounding.
inline Quat slerp(const Quat& a, Quat b, float t) {
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0 = 1.0f - t, s1 = t;
    if (1.0f - cosom > 1e-6f) {
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    }
    Quat q{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0.0f) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    return q;
}

// The inverse of a quaternion: its conjugate over its squared length.
inline Quat inverse(const Quat& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n <= 0.0f) return q;
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// The rotation of a unit quaternion, row-vector convention (the upper 3x3 of the matrix).
inline D3DMATRIX rotationOf(const Quat& q) {
    D3DMATRIX r = identityMatrix();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0][0] = 1 - 2 * (yy + zz);
    r.m[0][1] = 2 * (xy + wz);
    r.m[0][2] = 2 * (xz - wy);
    r.m[1][0] = 2 * (xy - wz);
    r.m[1][1] = 1 - 2 * (xx + zz);
    r.m[1][2] = 2 * (yz + wx);
    r.m[2][0] = 2 * (xz + wy);
    r.m[2][1] = 2 * (yz - wx);
    r.m[2][2] = 1 - 2 * (xx + yy);
    return r;
}

} // namespace orvix::model
