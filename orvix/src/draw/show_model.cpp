// Drawing a loaded model on its device: sub-objects in the simulator's order, each
// triangle list placed by its node chain, its states recorded once in a state block and
// replayed on every later frame.

#include "draw/materials.h"
#include "model/nodes.h"
#include "sfModel_p.h"

namespace orvix {

namespace {

// What the lists recorded so far in this sub-object have set. They change only while
// recording, so a block holds just the changes against the list recorded before it.
struct Trackers {
    // Vertex-state indices are checked to be non-negative and shader flags are 32-bit unsigned, so
    // the -1 starting value never matches either. This means the first list recorded in a
    // sub-object always records both.
    std::int64_t vertexState = -1, lightMaterial = -1, texture = -1, shaderFlags = -1;
    // Starts from the sub-object's own alpha-test setting, which drawSubObject fills in.
    DWORD alphaTest = 0;
};

// Returns the failing HRESULT from the enclosing function at once, so every later call is skipped.
#define ORVIX_TRY(call)                                                                            \
    do {                                                                                           \
        const HRESULT hr_ = (call);                                                                \
        if (FAILED(hr_)) return hr_;                                                               \
    } while (0)

class ModelPainter {
public:
    ModelPainter(model::ModelData& m, const D3DMATRIX& main, Device& device, float animTime)
        : m_(m), main_(main), dev_(device), animTime_(animTime) {}

    // The vertex format is set once for the whole LOD. Sub-object 0 is drawn first, then the rest
    // from last to second. For example, with four sub-objects the order is 0, 3, 2, 1.
    HRESULT draw(model::Lod& lod) {
        ORVIX_TRY(dev_.SetVertexShader(model::kVertexFormat));
        if (lod.subObjects.empty()) return D3D_OK;
        ORVIX_TRY(drawSubObject(lod, lod.subObjects[0]));
        // The empty check above guarantees size >= 1. With exactly one sub-object, i starts at 0
        // and the loop does not run.
        for (std::size_t i = lod.subObjects.size() - 1; i >= 1; --i)
            ORVIX_TRY(drawSubObject(lod, lod.subObjects[i]));
        return D3D_OK;
    }

private:
    HRESULT drawSubObject(model::Lod& lod, model::SubObject& so) {
        if (!so.vertices) return D3D_OK;
        ORVIX_TRY(dev_.SetStreamSource(0, so.vertices, sizeof(model::Vertex)));
        const bool alphaTest = so.flags & 0x100;
        // The reference that blended primitives of this sub-object test their alpha against.
        const DWORD blendRef = alphaTest ? 10 : 160;
        // These states are set directly, not inside a block, so every list of this sub-object
        // starts from them on every frame.
        ORVIX_TRY(dev_.SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest ? 1 : 0));
        ORVIX_TRY(dev_.SetRenderState(D3DRS_SPECULARENABLE, (so.flags & 0x400) ? 0 : 1));
        // Trackers are fresh for each sub-object, so a block recorded for a list holds only the
        // changes against the list before it in the same sub-object. Because lists replay in the
        // same order, that earlier state is the same on every frame.
        Trackers t;
        t.alphaTest = alphaTest ? 1 : 0;

        for (model::TriangleList& list : so.lists) {
            const model::PrimState& ps = m_.primStates[static_cast<std::size_t>(list.primState)];
            const model::VertexState& vs =
                m_.vertexStates[static_cast<std::size_t>(ps.vertexState)];
            // The trackers only change while recording. Once every list has a block, they stay at
            // -1 on later frames, so the world transform is set again before every list.
            if (ps.vertexState != t.vertexState) {
                const D3DMATRIX world =
                    model::nodeMatrix(m_, lod, static_cast<std::size_t>(vs.matrix), animTime_) *
                    main_;
                ORVIX_TRY(dev_.SetTransform(D3DTS_WORLD, world));
            }
            // A block is recorded the first time a list is drawn; a stateBlock of 0 means nothing
            // has been recorded yet.
            if (list.stateBlock == 0) ORVIX_TRY(record(list, ps, vs, t, blendRef));
            ORVIX_TRY(dev_.ApplyStateBlock(list.stateBlock));
            if (list.indexCount < 3) continue; // not a whole triangle: nothing to draw
            ORVIX_TRY(dev_.SetIndices(list.indices, 0));
            // The vertex range runs from lowest to highest. For example, indices 4..9 give 6
            // vertices. The primitive count is indexCount / 3, so leftover indices are ignored.
            ORVIX_TRY(dev_.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, list.lowest,
                                                UINT(list.highest) - list.lowest + 1, 0,
                                                list.indexCount / 3));
        }
        return D3D_OK;
    }

    HRESULT record(model::TriangleList& list, const model::PrimState& ps,
                   const model::VertexState& vs, Trackers& t, DWORD blendRef) {
        ORVIX_TRY(dev_.BeginStateBlock());
        // EndStateBlock is called even when recording failed, so the block is closed. If both
        // fail, the recording error is reported first.
        const HRESULT hr = recordChanges(ps, vs, t, blendRef);
        DWORD token = 0;
        const HRESULT end = dev_.EndStateBlock(token);
        ORVIX_TRY(hr);
        ORVIX_TRY(end);
        // The token is stored only on success, so a failed list is recorded again on the next
        // frame.
        list.stateBlock = token;
        return D3D_OK;
    }

    HRESULT recordChanges(const model::PrimState& ps, const model::VertexState& vs, Trackers& t,
                          DWORD blendRef) {
        if (ps.vertexState != t.vertexState) {
            t.vertexState = ps.vertexState;
            // The material is compared only when the vertex state changes.
            if (vs.lightMaterial != t.lightMaterial) {
                t.lightMaterial = vs.lightMaterial;
                ORVIX_TRY(dev_.SetMaterial(draw::materialFor(vs.lightMaterial)));
            }
        }
        if (ps.texture != t.texture) {
            t.texture = ps.texture;
            const auto slot = static_cast<std::size_t>(ps.texture);
            // A texture index outside the loaded textures binds no texture.
            ORVIX_TRY(dev_.SetTexture(0, slot < m_.textures.size() ? m_.textures[slot] : nullptr));
        }
        const std::uint32_t flags = m_.shaderFlags[static_cast<std::size_t>(ps.shader)];
        if (flags != t.shaderFlags) {
            t.shaderFlags = flags;
            const bool blend = flags & model::BlendA;
            ORVIX_TRY(dev_.SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? 1 : 0));
            // Blended primitives test their alpha against the sub-object's reference, which is 10
            // when the alpha-test flag is set and 160 otherwise. Unblended primitives always use
            // 160.
            ORVIX_TRY(dev_.SetRenderState(D3DRS_ALPHAREF, blend ? blendRef : 160));
            ORVIX_TRY(dev_.SetTextureStageState(0, D3DTSS_COLOROP, draw::colourOpFor(flags)));
        }
        // The prim state's alpha-test mode overrides the sub-object's setting from this list
        // onward.
        if (static_cast<DWORD>(ps.alphaTestMode) != t.alphaTest) {
            t.alphaTest = static_cast<DWORD>(ps.alphaTestMode);
            ORVIX_TRY(dev_.SetRenderState(D3DRS_ALPHATESTENABLE, t.alphaTest));
        }
        return D3D_OK;
    }

    model::ModelData& m_;
    const D3DMATRIX& main_;
    Device& dev_;
    float animTime_;
};

} // namespace

HRESULT sfModel::showModel(std::int32_t lod, float animTime) {
    // LODs are numbered from 1. A number out of range draws nothing and still reports success.
    if (lod < 1 || static_cast<std::size_t>(lod) > d->model.lods.size()) return D3D_OK;
    ModelPainter painter(d->model, d->mainMatrix, d->device(), animTime);
    return painter.draw(d->model.lods[static_cast<std::size_t>(lod - 1)]);
}

bool sfModel::defaultRender(std::int32_t lod, D3DCOLOR colour) {
    Device& dev = d->device();
    // If the device is not ready, nothing is drawn and the call returns false.
    if (dev.TestCooperativeLevel() != D3D_OK) return false;
    dev.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    dev.BeginScene();
    // A time of -1 is passed to the node matrices, and the drawing result is not checked.
    showModel(lod, -1);
    dev.EndScene();
    dev.Present();
    return true;
}

void sfModel::triggerAnim(const QString& node, float rate) {
    // Triggered parts keep their static pose; the call is taken and has no effect.
    (void)node;
    (void)rate;
}

} // namespace orvix
