// What a host asks of a loaded model: its levels of detail, its view sphere and box, its
// images; and the options that the next load reads.

#include "errors.h"
#include "model/nodes.h"
#include "orvix/d3dx.h"
#include "sfModel_p.h"

namespace orvix {

namespace {

// Numbers the LODs from 1: lod 1 is lods[0]. A value of 0, a negative value, or one past the count
// gives null, and each caller then answers 0.
const model::Lod* lodFromOne(const model::ModelData& m, std::int32_t lod) {
    if (lod < 1 || static_cast<std::size_t>(lod) > m.lods.size()) return nullptr;
    return &m.lods[static_cast<std::size_t>(lod - 1)];
}

} // namespace

// These setters only store the flags. The texture loader built in buildModel reads loadAceFiles
// each time it is asked for an image.
bool sfModel::loadAceFiles() const {
    return d->loadAceFiles;
}
void sfModel::setLoadAceFiles(bool on) {
    d->loadAceFiles = on;
}
bool sfModel::force16BitTexture() const {
    return d->force16BitTexture;
}
void sfModel::setForce16BitTexture(bool on) {
    d->force16BitTexture = on;
}
QString sfModel::textureSearchPath() const {
    return d->textureSearchPath;
}
void sfModel::setTextureSearchPath(const QString& path) {
    d->textureSearchPath = path;
}

std::int32_t sfModel::numLODs() const {
    return static_cast<std::int32_t>(d->model.lods.size());
}

float sfModel::lodRange(std::int32_t lod) const {
    const model::Lod* l = lodFromOne(d->model, lod);
    return l ? l->distance : 0.0f;
}

std::int32_t sfModel::lodPolys(std::int32_t lod) const {
    const model::Lod* l = lodFromOne(d->model, lod);
    return l ? l->triangles : 0;
}

// Counts the triangle lists across every sub-object of the LOD: sub-objects with 3 and 2 lists
// give 5.
std::int32_t sfModel::lodPrims(std::int32_t lod) const {
    const model::Lod* l = lodFromOne(d->model, lod);
    if (!l) return 0;
    std::int32_t n = 0;
    for (const model::SubObject& so : l->subObjects)
        n += static_cast<std::int32_t>(so.lists.size());
    return n;
}

void sfModel::getSphere(float& x, float& y, float& z, float& rad) const {
    x = d->model.sphere[0];
    y = d->model.sphere[1];
    z = d->model.sphere[2];
    rad = d->model.sphere[3];
}

// Unlike the other LOD queries, lod counts from 0 here. An out-of-range value returns the error
// number and leaves every output untouched.
std::int32_t sfModel::getBoundingBox(float& minX, float& minY, float& minZ, float& maxX,
                                     float& maxY, float& maxZ, std::int32_t lod) const {
    const model::ModelData& m = d->model;
    if (lod < 0 || static_cast<std::size_t>(lod) >= m.lods.size())
        return errorNumber(ErrorCode::SubscriptOutOfRange);
    // With these starting bounds, a LOD that has no vertices reports a minimum of 9999 and a
    // maximum of -9999, so its minimum lies above its maximum.
    float lo[3] = {9999, 9999, 9999}, hi[3] = {-9999, -9999, -9999};
    const model::Lod& l = m.lods[static_cast<std::size_t>(lod)];
    for (const model::SubObject& so : l.subObjects) {
        const auto vertices = model::readBack(so.vertices);
        for (const model::TriangleList& list : so.lists) {
            const model::PrimState& ps = m.primStates[static_cast<std::size_t>(list.primState)];
            const model::VertexState& vs = m.vertexStates[static_cast<std::size_t>(ps.vertexState)];
            // An animTime of -1 makes local() return the static matrices, so the box describes the
            // rest pose and ignores the animation keys.
            const D3DMATRIX world =
                model::nodeMatrix(m, l, static_cast<std::size_t>(vs.matrix), -1.0f);
            for (const std::uint16_t index : model::readBack(list.indices)) {
                // An index at or past the sub-object's vertex count is skipped instead of read. A
                // vertex named by several indices is transformed once for each of them.
                if (index >= vertices.size()) continue;
                const model::Vertex& v = vertices[index];
                const D3DVECTOR p = D3DXVec3TransformCoord({v.x, v.y, v.z}, world);
                const float c[3] = {p.x, p.y, p.z};
                for (int i = 0; i < 3; ++i) {
                    // Written so that a coordinate that compares false (NaN) is taken too.
                    if (!(c[i] >= lo[i])) lo[i] = c[i];
                    if (c[i] > hi[i]) hi[i] = c[i];
                }
            }
        }
    }
    minX = lo[0], minY = lo[1], minZ = lo[2];
    maxX = hi[0], maxY = hi[1], maxZ = hi[2];
    return 0;
}

std::int32_t sfModel::nTextures() const {
    return static_cast<std::int32_t>(d->model.texInfo.size());
}

// Returns false for an index out of range and leaves the outputs as they were. An image counts as
// loaded only when the first slot that used it holds a non-null texture; an image whose firstSlot
// is -1 always reports false.
bool sfModel::getTexInfo(std::int32_t Index, QString& Desc, QString& fmt, std::int32_t& width,
                         std::int32_t& height, bool& loaded) const {
    const model::ModelData& m = d->model;
    if (Index < 0 || static_cast<std::size_t>(Index) >= m.texInfo.size()) return false;
    const model::TexInfo& t = m.texInfo[static_cast<std::size_t>(Index)];
    Desc = t.name;
    fmt = t.format;
    width = t.width;
    height = t.height;
    loaded = t.firstSlot >= 0 && static_cast<std::size_t>(t.firstSlot) < m.textures.size() &&
             m.textures[static_cast<std::size_t>(t.firstSlot)] != nullptr;
    return true;
}

// Only stores the matrix; none of the queries here read it.
void sfModel::setMatrix(const D3DMATRIX& m) {
    d->mainMatrix = m;
}

std::int32_t sfModel::animationFrames() const {
    return d->model.animation.frames;
}
std::int32_t sfModel::animationRate() const {
    return d->model.animation.fps;
}

} // namespace orvix
