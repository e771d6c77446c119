#include "orvix/d3dx.h"

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace orvix {
namespace {
// A column-vector GL matrix has the memory layout of the row-vector matrix we want.
D3DMATRIX fromGlm(const glm::mat4& g) {
    D3DMATRIX m;
    const float* p = glm::value_ptr(g);
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = p[i];
    return m;
}
glm::vec3 vec(const D3DVECTOR& v) {
    return {v.x, v.y, v.z};
}
} // namespace

D3DMATRIX identityMatrix() {
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

D3DMATRIX operator*(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

D3DMATRIX D3DXMatrixLookAtLH(const D3DVECTOR& eye, const D3DVECTOR& at, const D3DVECTOR& up) {
    return fromGlm(glm::lookAtLH(vec(eye), vec(at), vec(up)));
}

D3DMATRIX D3DXMatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    // D3DX 8 takes height / width and scales x by it; the same matrix as width / height
    // divided into the y scale.
    D3DMATRIX m;
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    m.m[0][0] = aspect * yScale;
    m.m[1][1] = yScale;
    m.m[2][2] = zFar / (zFar - zNear);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zNear * zFar / (zFar - zNear);
    return m;
}

D3DMATRIX D3DXMatrixOrthoLH(float width, float height, float zNear, float zFar) {
    D3DMATRIX m;
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = 2.0f / height;
    m.m[2][2] = 1.0f / (zFar - zNear);
    m.m[3][2] = zNear / (zNear - zFar);
    m.m[3][3] = 1.0f;
    return m;
}

D3DMATRIX D3DXMatrixRotationX(float angle) {
    return fromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(1, 0, 0)));
}

D3DMATRIX D3DXMatrixRotationY(float angle) {
    return fromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0)));
}

D3DMATRIX D3DXMatrixRotationZ(float angle) {
    return fromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 0, 1)));
}

D3DVECTOR D3DXVec3TransformCoord(const D3DVECTOR& v, const D3DMATRIX& m) {
    // A w of 0 is a point at infinity: its coordinates come out infinite or NaN, never as a
    // finite point that is not its projection. The placements and node chains of a shape
    // keep w at 1; the sun checks its own w before it uses the result.
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
    return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

} // namespace orvix
