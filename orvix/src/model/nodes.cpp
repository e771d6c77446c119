#include "model/nodes.h"

#include "model/quaternion.h"
#include "shape/tokens.h"

#include <cmath>

namespace orvix::model {

namespace {

// The two keys around time t and the weight of the second.
struct Span {
    std::size_t a = 0, b = 0;
    float w = 0;
};

Span keysAround(const std::vector<AnimKey>& keys, std::int32_t frames, float t) {
    Span s;
    const std::size_t last = keys.size() - 1;
    if (keys.size() > static_cast<std::size_t>(frames)) {
        // One key per frame. Past the last frame the track holds its last key.
        const float whole = std::floor(t);
        s.a = whole <= 0                          ? 0
              : whole >= static_cast<float>(last) ? last
                                                  : static_cast<std::size_t>(whole);
        s.b = std::min(s.a + 1, last);
        s.w = s.a == last ? 0.0f : t - whole;
        return s;
    }
    std::size_t a = last;
    while (a > 0 && static_cast<float>(keys[a].frame) > t)
        --a;
    s.a = a;
    if (a == last) {
        s.b = a;
        return s;
    }
    s.b = a + 1;
    const auto span = static_cast<float>(std::int64_t{keys[s.b].frame} - keys[a].frame);
    s.w = span != 0.0f ? (t - static_cast<float>(keys[a].frame)) / span : 0.0f;
    return s;
}

} // namespace

D3DMATRIX local(const ModelData& m, std::size_t n, float animTime) {
    D3DMATRIX mat = m.matrices[n];
    const Animation& anim = m.animation;
    if (animTime < 0 || anim.frames <= 0 || n >= anim.nodes.size() || anim.nodes[n].triggered)
        return mat;
    const float t = static_cast<float>(anim.frames) * animTime;
    for (const Controller& c : anim.nodes[n].controllers) {
        if (c.keys.empty()) continue;
        const Span s = keysAround(c.keys, anim.frames, t);
        const AnimKey& a = c.keys[s.a];
        const AnimKey& b = c.keys[s.b];
        if (c.kind == shape::token::linear_pos) {
            for (std::size_t i = 0; i < 3; ++i)
                mat.m[3][i] = a.v[i] + (b.v[i] - a.v[i]) * s.w;
        } else {
            // The keys turn the other way round from the matrices: a node's static matrix is
            // the pose of its first key only once the key is inverted (the switch levers and
            // blades of real shapes show it), so every interpolated rotation is inverted.
            const Quat q =
                slerp({a.v[0], a.v[1], a.v[2], a.v[3]}, {b.v[0], b.v[1], b.v[2], b.v[3]}, s.w);
            const D3DMATRIX r = rotationOf(inverse(q));
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    mat.m[row][col] = r.m[row][col];
        }
    }
    return mat;
}

D3DMATRIX nodeMatrix(const ModelData& m, const Lod& lod, std::size_t n, float animTime) {
    D3DMATRIX mat = local(m, n, animTime);
    std::int32_t p = n < lod.hierarchy.size() ? lod.hierarchy[n] : -1;
    for (std::size_t steps = 0; p > 0 && steps < lod.hierarchy.size(); ++steps) {
        const auto parent = static_cast<std::size_t>(p);
        if (parent >= m.matrices.size()) break;
        mat = mat * local(m, parent, animTime);
        p = parent < lod.hierarchy.size() ? lod.hierarchy[parent] : -1;
    }
    return mat;
}

} // namespace orvix::model
