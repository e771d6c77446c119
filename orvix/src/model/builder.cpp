/*
 * Turns a binary shape block stream into ModelData. build enters the top shape block and runs one
 * reader per child in a fixed order. Earlier children fill tables that later ones refer to by
 * checked index: vertex states need matrices; prim states need textures, shader flags and vertex
 * states; vertices need points, normals and UV points. Each count is checked against the bytes
 * left in its block before anything is reserved. Sub-objects turn their vertices and triangle
 * lists into device buffers. Any bad count or index stops the build by throwing Failure.
 */
#include "model/builder.h"

#include "errors.h"
#include "shape/block_reader.h"
#include "shape/block_stream.h"
#include "shape/tokens.h"

#include <algorithm>
#include <cstring>

namespace orvix::model {

namespace {

using shape::BlockHeader;
using shape::BlockReader;

// The smallest block: id, flags, length and an empty label.
constexpr std::size_t kMinBlock = 9;

class Builder {
public:
    Builder(std::span<const std::uint8_t> stream, Device& device, const TextureLoader& loadTexture)
        : r_(stream, shape::kFirstBlock), device_(device), loadTexture_(loadTexture) {}

    ModelData build() {
        // The shape block's end bounds every child read below.
        const BlockHeader shapeBlock = r_.enter();
        auto skip = [this] { r_.skip(); };
        // The children in the order the simulator writes them. A shape block that ends
        // early is built from the children it has: the tables after them stay empty.
        const std::function<void()> steps[] = {
            skip, // shape_header
            [this] { readVolumes(); },
            [this] { readShaderNames(); },
            skip, // texture_filter_names
            [this] { readPoints(); },
            [this] { readUvPoints(); },
            [this] { readNormals(); },
            skip, // sort_vectors
            skip, // colours
            [this] { readMatrices(); },
            [this] { readImages(); },
            [this] { readTextures(); },
            skip, // light_materials
            skip, // light_model_cfgs
            [this] { readVertexStates(); },
            [this] { readPrimStates(); },
            [this] { readLodControls(); },
            [this] { readAnimations(); },
        };
        for (const auto& step : steps) {
            // The shape block is checked before each child. For example, a stream ending after the
            // points leaves the UV points, normals and all later tables empty.
            if (r_.atEnd(shapeBlock.end)) break;
            step();
        }
        // A Builder is used once, so its model can be moved out.
        return std::move(m_);
    }

private:
    // A count read from the stream, refused when its items cannot fit in what is left of
    // their block (each item takes at least `itemSize` bytes).
    std::uint32_t count(const BlockHeader& block, std::size_t itemSize,
                        std::uint32_t mask = 0xFFFFFFFFu) {
        // The mask is applied before the check. For example, 0x10005 with mask 0xFFFF gives 5.
        const std::uint32_t n = r_.u32() & mask;
        const std::size_t left = block.end > r_.pos() ? block.end - r_.pos() : 0;
        // Dividing avoids overflowing n * itemSize. For example, 100 bytes left with 12-byte items
        // allows at most 8.
        if (n > left / itemSize) fail(ErrorCode::CountPastBlock);
        return n;
    }

    template <class Table> static void checkIndex(std::int64_t index, const Table& table) {
        // The index is taken as 64-bit, so negative values and values past the end are both
        // refused for any 32-bit input.
        if (index < 0 || static_cast<std::uint64_t>(index) >= table.size())
            fail(ErrorCode::SubscriptOutOfRange);
    }

    void readVolumes() {
        const BlockHeader volumes = r_.enter();
        // Only the first volume is read: four floats from its sphere's vector. The seek below
        // skips the rest.
        if (count(volumes, kMinBlock) > 0) {
            r_.enter(); // vol_sphere
            r_.enter(); // vector
            for (int i = 0; i < 4; ++i)
                m_.sphere[static_cast<std::size_t>(i)] = r_.f32();
        }
        r_.seek(volumes.end);
    }

    // A table block: a count, then that many item blocks, each read by `read` from its
    // contents and left at its end. Each item takes at least `itemSize` bytes after its
    // header; `countMask` keeps the bits of the count that the format uses.
    template <class Read>
    void readTable(std::size_t itemSize, Read read, std::uint32_t countMask = 0xFFFFFFFFu) {
        const BlockHeader table = r_.enter();
        // Each item also carries its own header, so its minimum size is kMinBlock plus itemSize.
        const std::uint32_t n = count(table, kMinBlock + itemSize, countMask);
        for (std::uint32_t i = 0; i < n; ++i) {
            const BlockHeader item = r_.enter();
            read(item);
            // Seeking to the item's end skips any field its reader left unread.
            r_.seek(item.end);
        }
        r_.seek(table.end);
    }

    void readShaderNames() {
        readTable(2, [&](const BlockHeader&) {
            const std::u16string name = r_.string();
            std::uint32_t flags = 0;
            // Flags come from substrings of the name, so one name can set several. For example,
            // "BlendATexDiff" sets all three.
            if (name.find(u"Diff") != std::u16string::npos) flags |= Diff;
            if (name.find(u"Tex") != std::u16string::npos) flags |= Tex;
            if (name.find(u"BlendA") != std::u16string::npos) flags |= BlendA;
            m_.shaderFlags.push_back(flags);
        });
    }

    void readPoints() {
        readTable(12, [&](const BlockHeader&) {
            const float x = r_.f32(), y = r_.f32(), z = r_.f32();
            m_.points.push_back({x, y, z});
        });
    }
    void readUvPoints() {
        readTable(8, [&](const BlockHeader&) {
            const float u = r_.f32(), v = r_.f32();
            m_.uvPoints.push_back({u, v});
        });
    }
    void readNormals() {
        readTable(12, [&](const BlockHeader&) {
            const float x = r_.f32(), y = r_.f32(), z = r_.f32();
            m_.normals.push_back({x, y, z});
        });
    }

    void readMatrices() {
        readTable(48, [&](const BlockHeader& block) {
            // The stream holds 4 rows of 3 values. The fourth column keeps the identity's 0, 0, 0,
            // 1.
            D3DMATRIX mat = identityMatrix();
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 3; ++col)
                    mat.m[row][col] = r_.f32();
            m_.matrices.push_back(mat);
            // Names are kept at the same index as their matrices.
            m_.matrixNames.push_back(QString::fromStdU16String(block.label));
        });
    }

    void readImages() {
        readTable(2, [&](const BlockHeader&) {
            TexInfo info;
            // The name is recorded when a texture block first uses the image.
            m_.texInfo.push_back(info);
            // Image names are kept at the same index as texInfo.
            imageNames_.push_back(QString::fromStdU16String(r_.string()));
        });
    }

    void readTextures() {
        readTable(12, [&](const BlockHeader&) {
            // Only the low 16 bits are the image index.
            const std::int32_t image = static_cast<std::int32_t>(r_.u32() & 0xFFFF);
            checkIndex(image, m_.texInfo);
            const auto slot = static_cast<std::int32_t>(m_.textures.size());
            m_.slotImage.push_back(image);
            TexInfo& info = m_.texInfo[static_cast<std::size_t>(image)];
            // An image used by several texture blocks is loaded once; later slots share the first
            // slot's texture.
            if (info.firstSlot >= 0) {
                m_.textures.push_back(m_.textures[static_cast<std::size_t>(info.firstSlot)]);
                return;
            }
            info.name = imageNames_[static_cast<std::size_t>(image)];
            info.firstSlot = slot;
            // Without a loader the slot still gets an entry, so slot numbers stay in step with
            // textures.
            m_.textures.push_back(loadTexture_ ? loadTexture_(info.name, info) : nullptr);
        });
    }

    void readVertexStates() {
        // Only the low 16 bits of the count are used. Each item holds at least flags, matrix and
        // light material.
        readTable(
            20,
            [&](const BlockHeader&) {
                r_.u32(); // flags
                VertexState vs;
                vs.matrix = r_.i32();
                vs.lightMaterial = r_.i32();
                // Only the matrix is checked; the light material is kept as read.
                checkIndex(vs.matrix, m_.matrices);
                m_.vertexStates.push_back(vs);
            },
            0xFFFF);
    }

    void readPrimStates() {
        // The minimum item size counts flags and shader (8), the tex_idxs block header and its
        // count, then zBias, vertex state and alpha-test mode (12).
        readTable(
            8 + kMinBlock + 4 + 12,
            [&](const BlockHeader&) {
                r_.u32(); // flags
                PrimState ps;
                ps.shader = r_.i32();
                const BlockHeader texIdxs = r_.enter();
                // Only the first texture index is used, from its low 8 bits. A count of zero
                // leaves PrimState's own default texture.
                if ((r_.u32() & 0xFF) != 0) {
                    ps.texture = static_cast<std::int32_t>(r_.u32() & 0xFF);
                    checkIndex(ps.texture, m_.textures);
                }
                r_.seek(texIdxs.end);
                ps.zBias = r_.f32();
                ps.vertexState = r_.i32();
                ps.alphaTestMode = r_.i32();
                // Both are checked against tables read earlier in the shape block.
                checkIndex(ps.shader, m_.shaderFlags);
                checkIndex(ps.vertexState, m_.vertexStates);
                m_.primStates.push_back(ps);
            },
            0xFFFF);
    }

    void readLodControls() {
        const BlockHeader controls = r_.enter();
        // Only the first lod_control is read; an empty list has no levels at all, rather
        // than taking whatever block follows for one.
        if (count(controls, kMinBlock) == 0) {
            r_.seek(controls.end);
            return;
        }
        const BlockHeader control = r_.enter();
        r_.skip(); // distance_levels_header
        // An item size of 0 means only each LOD's block header is counted against the bytes left.
        readTable(0, [&](const BlockHeader&) { m_.lods.push_back(readLod()); }); // distance_levels
        r_.seek(control.end);
        r_.seek(controls.end);
    }

    Lod readLod() {
        Lod lod;
        const BlockHeader header = r_.enter(); // distance_level_header
        const BlockHeader selection = r_.enter();
        lod.distance = r_.f32();
        r_.seek(selection.end);
        const BlockHeader hierarchy = r_.enter();
        // One 4-byte parent is read per matrix, so the check below needs 4 bytes per node. For
        // example, 10 matrices need 40 bytes.
        r_.u32(); // the hierarchy's own count; one parent is read per matrix instead
        const std::size_t nodes = m_.matrices.size();
        if (nodes > (hierarchy.end - std::min(hierarchy.end, r_.pos())) / 4)
            fail(ErrorCode::CountPastBlock);
        lod.hierarchy.reserve(nodes);
        for (std::size_t i = 0; i < nodes; ++i) {
            const std::int32_t parent = r_.i32();
            // A negative parent marks a root and is not checked.
            if (parent >= 0) checkIndex(parent, m_.matrices);
            lod.hierarchy.push_back(parent);
        }
        // Seeking to the header's end skips anything after the hierarchy.
        r_.seek(header.end);

        readTable(0, [&](const BlockHeader&) { lod.subObjects.push_back(readSubObject(lod)); });
        return lod;
    }

    SubObject readSubObject(Lod& lod) {
        SubObject so;
        const BlockHeader header = r_.enter();
        // Drawing uses flag 0x100 for alpha testing and 0x400 to turn off specular.
        so.flags = r_.u32();
        r_.seek(header.end);

        const BlockHeader vertices = r_.enter();
        // The minimum vertex size counts its header, five words, and the uv_idxs block header with
        // its count.
        const std::uint32_t n = count(vertices, kMinBlock + 20 + kMinBlock + 4);
        std::vector<Vertex> buffer;
        buffer.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const BlockHeader vertex = r_.enter();
            r_.u32(); // flags
            const std::int32_t point = r_.i32();
            const std::int32_t normal = r_.i32();
            r_.u32(); // colours
            r_.u32();
            const BlockHeader uvs = r_.enter();
            const bool hasUv = r_.u32() > 0;
            // Only the first UV index is used. Without one, the vertex keeps Vertex's default u
            // and v.
            const std::int32_t uv = hasUv ? r_.i32() : 0;
            r_.seek(uvs.end);
            checkIndex(point, m_.points);
            checkIndex(normal, m_.normals);
            Vertex v;
            const D3DVECTOR& p = m_.points[static_cast<std::size_t>(point)];
            const D3DVECTOR& nn = m_.normals[static_cast<std::size_t>(normal)];
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.nx = nn.x, v.ny = nn.y, v.nz = nn.z;
            if (hasUv) {
                checkIndex(uv, m_.uvPoints);
                v.u = m_.uvPoints[static_cast<std::size_t>(uv)][0];
                v.v = m_.uvPoints[static_cast<std::size_t>(uv)][1];
            }
            buffer.push_back(v);
            r_.seek(vertex.end);
        }
        r_.seek(vertices.end);
        so.vertexCount = n;
        so.vertices = makeVertexBuffer(device_, buffer);

        r_.skip(); // vertex_sets

        // A prim_state_idx child sets the state for the triangle lists after it. The state starts
        // at 0.
        std::int32_t primState = 0;
        readTable(0, [&](const BlockHeader& child) { // primitives
            if (child.id == shape::token::prim_state_idx) {
                primState = r_.i32();
            } else if (child.id == shape::token::indexed_trilist) {
                readTriangleList(so, lod, primState);
            }
        });
        return so;
    }

    void readTriangleList(SubObject& so, Lod& lod, std::int32_t primState) {
        const BlockHeader idxs = r_.enter(); // vertex_idxs
        const std::uint32_t k = count(idxs, 4);
        // An empty list is not stored, and its prim state is not checked.
        if (k == 0) return;
        checkIndex(primState, m_.primStates);
        std::vector<std::uint16_t> indices;
        indices.reserve(k);
        std::uint16_t lowest = 0xFFFF, highest = 0;
        for (std::uint32_t i = 0; i < k; ++i) {
            // Only the low 16 bits are used. Requiring index < vertexCount keeps every index
            // inside this sub-object's buffer.
            const auto index = static_cast<std::uint16_t>(r_.u32() & 0xFFFF);
            if (index >= so.vertexCount) fail(ErrorCode::SubscriptOutOfRange);
            lowest = std::min(lowest, index);
            highest = std::max(highest, index);
            indices.push_back(index);
        }
        TriangleList list;
        list.indexCount = k;
        list.indices = makeIndexBuffer(device_, indices);
        list.lowest = lowest;
        list.highest = highest;
        list.primState = primState;
        so.lists.push_back(std::move(list));
        // Only whole triangles are counted; for example, 7 indices count as 2.
        lod.triangles += static_cast<std::int32_t>(k / 3);
    }

    void readAnimations() {
        const BlockHeader next = r_.enter();
        // Any other block means the shape has no animation.
        if (next.id != shape::token::animations) return;
        // Only the first animation is read; an empty list leaves the shape without one.
        if (count(next, kMinBlock) == 0) return;
        const BlockHeader animation = r_.enter();
        m_.animation.frames = r_.i32();
        m_.animation.fps = r_.i32();
        readTable(0, [&](const BlockHeader& nodeBlock) { // anim_nodes
            AnimNode node;
            // Names are upper-cased so isTriggeredNodeName can match its upper-case prefixes.
            node.name = QString::fromStdU16String(nodeBlock.label).toUpper();
            node.triggered = isTriggeredNodeName(node.name);
            readTable(0, [&](const BlockHeader& controller) { // controllers
                Controller ctl;
                // The controller's kind is its block id.
                ctl.kind = controller.id;
                // The keys follow the controller's count directly, without a table block.
                const std::uint32_t nk = count(controller, kMinBlock);
                ctl.keys.reserve(nk);
                for (std::uint32_t k = 0; k < nk; ++k) {
                    const BlockHeader key = r_.enter();
                    ctl.keys.push_back(readKey(key));
                    r_.seek(key.end);
                }
                node.controllers.push_back(std::move(ctl));
            });
            m_.animation.nodes.push_back(std::move(node));
        });
        r_.seek(animation.end);
    }

    // The frame and the four values after it. A linear key holds only three; what lies
    // past the key block reads as zero rather than as the next block's bytes.
    AnimKey readKey(const BlockHeader& key) {
        std::uint32_t words[5] = {};
        for (std::uint32_t& w : words) {
            // Words past the key block's end stay 0. For example, a 16-byte linear key gives the
            // frame and three values, with v[3] as 0.
            if (key.end - std::min(key.end, r_.pos()) < 4) break;
            w = r_.u32();
        }
        AnimKey k;
        k.frame = static_cast<std::int32_t>(words[0]);
        for (std::size_t i = 0; i < 4; ++i)
            std::memcpy(&k.v[i], &words[i + 1], 4);
        return k;
    }

    BlockReader r_;
    Device& device_;
    const TextureLoader& loadTexture_;
    ModelData m_;
    std::vector<QString> imageNames_;
};

} // namespace

bool isTriggeredNodeName(const QString& upperName) {
    // The prefix match is case-sensitive, so callers pass upper-case names. For example, "DOOR_L"
    // matches and "door_l" does not.
    for (const char* prefix : {"DOOR", "MIRR", "PANT", "WIPE"})
        if (upperName.startsWith(QLatin1StringView(prefix))) return true;
    return false;
}

ModelData buildModel(std::span<const std::uint8_t> stream, Device& device,
                     const TextureLoader& loadTexture) {
    return Builder(stream, device, loadTexture).build();
}

} // namespace orvix::model
