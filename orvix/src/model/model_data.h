#pragma once

#include "model/geometry_buffers.h"
#include "orvix/d3dtypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvix::model {

// Shader name flags: what the name of a shader says about how its primitives are drawn.
enum ShaderFlag : std::uint32_t { Diff = 1, Tex = 2, BlendA = 4 };

struct TexInfo {
    QString name;   // image file name, empty for an image that no texture block uses
    QString format; // format description, filled when the image is loaded
    std::int32_t width = 0, height = 0;
    std::int32_t firstSlot = -1; // the texture slot that first used the image
};

struct VertexState {
    std::int32_t matrix = 0;
    std::int32_t lightMaterial = 0;
};

struct PrimState {
    std::int32_t shader = 0;
    std::int32_t texture = 0;
    float zBias = 0;
    std::int32_t vertexState = 0;
    std::int32_t alphaTestMode = 0;
};

struct TriangleList {
    std::uint32_t indexCount = 0;
    IndexBufferRef indices;
    std::uint16_t lowest = 0, highest = 0;
    std::int32_t primState = 0;
    std::uint32_t stateBlock = 0; // recorded device state block, 0 = none yet
};

struct SubObject {
    std::uint32_t flags = 0;
    std::uint32_t vertexCount = 0;
    VertexBufferRef vertices;
    std::vector<TriangleList> lists;
};

struct Lod {
    float distance = 0;
    std::int32_t triangles = 0;
    std::vector<std::int32_t> hierarchy; // one parent per matrix, -1 for a root
    std::vector<SubObject> subObjects;
};

struct AnimKey {
    std::int32_t frame = 0;
    std::array<float, 4> v{}; // x, y, z (and w for rotations)
};

struct Controller {
    std::uint16_t kind = 0; // 21 linear_pos, 22 tcb_pos, 24 tcb_rot
    std::vector<AnimKey> keys;
};

struct AnimNode {
    QString name; // upper case
    bool triggered = false;
    std::vector<Controller> controllers;
};

struct Animation {
    std::int32_t frames = 0;
    std::int32_t fps = 0;
    std::vector<AnimNode> nodes;
};

// What a texture slot holds: one loaded image, shared by every slot that names it.
using TextureRef = TexturePtr;

// Everything the builder makes from a block stream.
struct ModelData {
    std::array<float, 4> sphere{}; // centre x, y, z and radius
    std::vector<D3DVECTOR> points;
    std::vector<std::array<float, 2>> uvPoints;
    std::vector<D3DVECTOR> normals;
    std::vector<D3DMATRIX> matrices;
    std::vector<QString> matrixNames;
    std::vector<std::uint32_t> shaderFlags;
    std::vector<TexInfo> texInfo;        // one per image
    std::vector<TextureRef> textures;    // one per texture block
    std::vector<std::int32_t> slotImage; // the image of each texture block
    std::vector<VertexState> vertexStates;
    std::vector<PrimState> primStates;
    std::vector<Lod> lods;
    Animation animation;
};

// The four node names of parts that move only when the simulator triggers them.
bool isTriggeredNodeName(const QString& upperName);

} // namespace orvix::model
