/*
 * Implements a Direct3D 8 style device on OpenGL. Direct3D describes one adapter and creates
 * Devices from it. Each Device keeps a full copy of its states in DeviceState and passes clears,
 * draws and presents to GlState only when GL exists and the device is neither lost nor awaiting
 * reset. Between BeginStateBlock and EndStateBlock, Set calls go into the recording block instead
 * of the live state, while Get calls keep reading the live state. The lost-device cycle runs
 * setLost, then TestCooperativeLevel, then Reset, which restores default states. Without GL every
 * call still validates and stores state but draws nothing. A set of test hooks at the end reaches
 * private members to fake adapters and inject failures.
 */
#include "device/gl_state.h"
#include "orvix/test_hooks.h"

#include <QGuiApplication>
#include <QScreen>
#include <map>

namespace orvix {

using detail::putValue;

namespace {

// The capabilities every new Direct3D object reports. The display mode falls back to 1024x768 at
// 60 Hz and is replaced by the primary screen's mode when a GUI application is running. Without
// one, GL is marked unavailable, so every device created from it is headless.
AdapterInfo defaultAdapter() {
    AdapterInfo a;
    auto& c = a.caps;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGTABLE |
                   D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_WFOG;
    // 0xFF sets all eight comparison-function bits.
    c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                          D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    // Also the limits CreateTexture enforces on texture sides.
    c.MaxTextureWidth = c.MaxTextureHeight = 8192;
    c.MaxAnisotropy = 16;
    // The same light count SetLight and LightEnable check against.
    c.MaxActiveLights = detail::kLights;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    a.displayMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Device pixels, not logical ones. For example, a 1440x900 screen at ratio 2 reports
            // 2880x1800.
            const QSize s = screen->size() * screen->devicePixelRatio();
            a.displayMode.Width = UINT(s.width());
            a.displayMode.Height = UINT(s.height());
            // Rounded to the nearest whole rate, so 59.94 becomes 60.
            a.displayMode.RefreshRate = UINT(screen->refreshRate() + 0.5);
        }
    } else {
        a.glAvailable = false;
    }
    return a;
}

// Vertices that a primitive count consumes. For example, 10 strip triangles use 12 vertices.
// Unknown types give 0, which the draw calls reject.
UINT vertexCountOf(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

// Depth-stencil usage is answered only for D16 on an adapter that has it. The three DXT formats
// share the adapter's dxt1 flag, and any other format is not available.
HRESULT formatAnswer(const AdapterInfo& adapter, DWORD usage, D3DFORMAT format) {
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return format == D3DFMT_D16 && adapter.depth16 ? D3D_OK : D3DERR_NOTAVAILABLE;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R5G6B5:
        return D3D_OK;
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return adapter.dxt1 ? D3D_OK : D3DERR_NOTAVAILABLE;
    default:
        return D3DERR_NOTAVAILABLE;
    }
}

// No multisampling is always available; two samples only when the adapter offers it, and any other
// count never is.
HRESULT multiSampleAnswer(const AdapterInfo& adapter, D3DMULTISAMPLE_TYPE type) {
    if (type == D3DMULTISAMPLE_NONE) return D3D_OK;
    return type == D3DMULTISAMPLE_2_SAMPLES && adapter.multiSample2 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

} // namespace

// The state behind a Device. target is not owned and is cleared by forgetTarget; recording is
// non-null only between BeginStateBlock and EndStateBlock; blocks maps the tokens handed out by
// EndStateBlock to their recorded states.
struct Device::Impl {
    // Ok becomes Lost through setLost. Lost becomes Ok or NotReset when setLost clears it, and
    // NotReset becomes Ok only through a successful Reset.
    enum class Coop { Ok, Lost, NotReset };

    AdapterInfo adapter;
    detail::InjectedFailure failReset;
    D3DPRESENT_PARAMETERS params;
    DWORD behaviour = 0;
    PresentTarget* target = nullptr;
    std::shared_ptr<detail::GlState> gl;
    detail::DeviceState state;
    std::unique_ptr<detail::StateBlock> recording;
    std::map<DWORD, detail::StateBlock> blocks;
    DWORD nextToken = 1;
    Coop coop = Coop::Ok;
    bool inScene = false;
    QSize size{1, 1};

    bool depth() const { return params.EnableAutoDepthStencil; }
    // 2 only when two samples are asked for and the adapter offers them; 0 means no multisampling.
    int samples() const {
        return params.MultiSampleType == D3DMULTISAMPLE_2_SAMPLES && adapter.multiSample2 ? 2 : 0;
    }
    // A zero width or height in the parameters is taken from the target window, or from 1 without
    // a target. For example, 0x600 with an 800x500 window gives 800x600. The result is never below
    // 1x1.
    QSize wantedSize() const {
        QSize s(int(params.BackBufferWidth), int(params.BackBufferHeight));
        if (s.width() == 0 || s.height() == 0) {
            const QSize window = target ? target->windowPixelSize() : QSize(1, 1);
            if (s.width() == 0) s.setWidth(window.width());
            if (s.height() == 0) s.setHeight(window.height());
        }
        return s.expandedTo(QSize(1, 1));
    }
    // Drawing needs GL and the Ok state; otherwise draw and clear calls still succeed but do
    // nothing.
    bool canDraw() const { return gl && coop == Coop::Ok; }
};

Device::Device(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

// Releases the texture and buffer references held by state blocks and the live state before the
// Impl, and with it the GL state, is destroyed.
Device::~Device() {
    d->blocks.clear();
    d->recording.reset();
    d->state = {};
}

// Only adapter 0 exists. The device takes its own copy of the adapter, so capabilities narrowed to
// what its GL context supports change this device only.
HRESULT Direct3D::CreateDevice(UINT adapterIndex, D3DDEVTYPE, PresentTarget* target,
                               DWORD behaviour, D3DPRESENT_PARAMETERS& params,
                               std::shared_ptr<Device>& device) {
    device.reset();
    if (adapterIndex != 0) return D3DERR_INVALIDCALL;
    // A test hook can make a set number of creations fail with a chosen error.
    if (failCreate_.strikes()) return failCreate_.error;
    auto impl = std::make_unique<Device::Impl>();
    impl->adapter = adapter_;
    impl->params = params;
    impl->behaviour = behaviour;
    impl->target = target;
    // The size is needed before GL is created, because the context's buffers are made at that
    // size.
    impl->size = impl->wantedSize();
    if (adapter_.glAvailable) {
        // The context is shared with the target's own context when there is a target. If creation
        // gives no GL state, the device is still made and reports the headless mode.
        impl->gl = detail::GlState::create(target ? target->shareContext() : nullptr, impl->size,
                                           impl->samples());
        // Without anisotropic filtering in GL, every anisotropy capability is withdrawn and the
        // maximum drops to 1.
        if (impl->gl && !impl->gl->anisotropy) {
            auto& c = impl->adapter.caps;
            c.RasterCaps &= ~D3DPRASTERCAPS_ANISOTROPY;
            c.TextureFilterCaps &=
                ~(D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC);
            c.MaxAnisotropy = 1;
        }
        if (impl->gl && impl->gl->maxAnisotropy > 1)
            impl->adapter.caps.MaxAnisotropy = DWORD(impl->gl->maxAnisotropy);
    }
    // Default states use the back buffer size just computed.
    impl->state.setDefaults(impl->depth(), UINT(impl->size.width()), UINT(impl->size.height()));
    device.reset(new Device(std::move(impl)));
    return D3D_OK;
}

// A device with no window to present to. A throwaway Direct3D object is enough, because the device
// copies the adapter it needs. It always asks for a D16 depth buffer, and gives a null pointer if
// creation fails.
std::shared_ptr<Device> Device::createWithoutTarget(int width, int height, bool gl) {
    Direct3D d3d;
    // Forcing GL off makes the device headless even under a GUI application.
    if (!gl) d3d.adapter_.glAvailable = false;
    D3DPRESENT_PARAMETERS p;
    p.BackBufferWidth = UINT(std::max(1, width));
    p.BackBufferHeight = UINT(std::max(1, height));
    p.EnableAutoDepthStencil = true;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    std::shared_ptr<Device> device;
    d3d.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, p, device);
    return device;
}

std::shared_ptr<Device> Device::createOffscreen(int width, int height) {
    return createWithoutTarget(width, height, true);
}

std::shared_ptr<Device> Device::createHeadless(int width, int height) {
    return createWithoutTarget(width, height, false);
}

// Headless means no GL, Canvas means GL with a present target, and Offscreen means GL without one.
// forgetTarget turns a Canvas device into an Offscreen one.
Device::Mode Device::mode() const {
    if (!d->gl) return Mode::Headless;
    return d->target ? Mode::Canvas : Mode::Offscreen;
}

// ---- frame ----------------------------------------------------------------------------

HRESULT Device::TestCooperativeLevel() const {
    switch (d->coop) {
    case Impl::Coop::Lost:
        return D3DERR_DEVICELOST;
    case Impl::Coop::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

// Losing always moves to Lost. Clearing has an effect only from Lost: it goes to NotReset when a
// reset is needed, otherwise straight back to Ok. For example, setLost(false, true) from Lost
// leaves the device waiting for Reset.
void Device::setLost(bool lost, bool needsReset) {
    if (lost)
        d->coop = Impl::Coop::Lost;
    else if (d->coop == Impl::Coop::Lost)
        d->coop = needsReset ? Impl::Coop::NotReset : Impl::Coop::Ok;
}

// After this, Present no longer notifies a target, and wantedSize falls back to 1x1 for sizes of
// 0.
void Device::forgetTarget() {
    d->target = nullptr;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS& params) {
    // While lost, the loss has to be cleared through setLost before a reset can succeed.
    if (d->coop == Impl::Coop::Lost) return D3DERR_DEVICELOST;
    // A test hook can make resets fail; the device then waits for another reset.
    if (d->failReset.strikes()) {
        d->coop = Impl::Coop::NotReset;
        return d->failReset.error;
    }
    d->params = params;
    d->size = d->wantedSize();
    // The new parameters are already stored. If GL cannot take the new size, the device stays
    // NotReset until a later Reset succeeds.
    if (d->gl && !d->gl->resize(d->size, d->samples())) {
        d->coop = Impl::Coop::NotReset;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // A reset returns every state to its default and forgets the recorded blocks; managed
    // resources keep their contents.
    d->recording.reset();
    d->blocks.clear();
    d->state.setDefaults(d->depth(), UINT(d->size.width()), UINT(d->size.height()));
    d->inScene = false;
    d->coop = Impl::Coop::Ok;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
    // Rectangles are required whenever a count is given. The clear is skipped without error when
    // the device cannot draw.
    if (count && !rects) return D3DERR_INVALIDCALL;
    if (d->canDraw()) d->gl->clear(d->state, count, rects, flags, color, z, stencil, d->depth());
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    // Scenes do not nest: a second BeginScene before EndScene fails.
    if (d->inScene) return D3DERR_INVALIDCALL;
    d->inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!d->inScene) return D3DERR_INVALIDCALL;
    d->inScene = false;
    return D3D_OK;
}

HRESULT Device::Present() {
    // Fails while lost or awaiting reset. A headless device succeeds without doing anything.
    if (d->coop != Impl::Coop::Ok) return D3DERR_DEVICELOST;
    if (!d->gl) return D3D_OK;
    d->gl->present();
    // The target hears of the frame only after GL has presented it.
    if (d->target) d->target->framePresented(*this);
    return D3D_OK;
}

// ---- states ---------------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The index is range-checked because it indexes the live state array. While recording, only
    // the block changes, and Get still returns the live value.
    if (state >= D3DRS_MAX) return D3DERR_INVALIDCALL;
    if (d->recording)
        putValue<DWORD, DWORD>(d->recording->rs, state, value);
    else
        d->state.rs[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD& value) const {
    if (state >= D3DRS_MAX) return D3DERR_INVALIDCALL;
    value = d->state.rs[state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= detail::kStages || type >= D3DTSS_MAX) return D3DERR_INVALIDCALL;
    // The block key packs the stage into the high 16 bits and the state type into the low 16. For
    // example, stage 1, type 4 gives 0x10004, which ApplyStateBlock unpacks.
    if (d->recording)
        putValue<DWORD, DWORD>(d->recording->tss, stage << 16 | type, value);
    else
        d->state.tss[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                     DWORD& value) const {
    if (stage >= detail::kStages || type >= D3DTSS_MAX) return D3DERR_INVALIDCALL;
    value = d->state.tss[stage][type];
    return D3D_OK;
}

namespace {
// Only the world, view and projection transforms are stored; any other type has no slot.
D3DMATRIX* transformSlot(detail::DeviceState& s, D3DTRANSFORMSTATETYPE type) {
    switch (type) {
    case D3DTS_WORLD:
        return &s.world;
    case D3DTS_VIEW:
        return &s.view;
    case D3DTS_PROJECTION:
        return &s.projection;
    default:
        return nullptr;
    }
}
} // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& m) {
    D3DMATRIX* slot = transformSlot(d->state, type);
    // A texture-0 transform is accepted and dropped without being stored or recorded; every other
    // type without a slot is rejected.
    if (!slot) return type == D3DTS_TEXTURE0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (d->recording)
        putValue<DWORD, D3DMATRIX>(d->recording->transforms, type, m);
    else
        *slot = m;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX& m) const {
    D3DMATRIX* slot = transformSlot(d->state, type);
    if (!slot) return D3DERR_INVALIDCALL;
    m = *slot;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8& material) {
    if (d->recording)
        d->recording->material = material;
    else
        d->state.material = material;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8& material) const {
    material = d->state.material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8& light) {
    if (index >= detail::kLights) return D3DERR_INVALIDCALL;
    if (d->recording)
        putValue<DWORD, D3DLIGHT8>(d->recording->lights, index, light);
    else
        d->state.lights[index] = light;
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8& light) const {
    if (index >= detail::kLights) return D3DERR_INVALIDCALL;
    light = d->state.lights[index];
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, bool enable) {
    if (index >= detail::kLights) return D3DERR_INVALIDCALL;
    if (d->recording)
        putValue<DWORD, bool>(d->recording->lightEnables, index, enable);
    else
        d->state.lightOn[index] = enable;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, bool& enable) const {
    if (index >= detail::kLights) return D3DERR_INVALIDCALL;
    enable = d->state.lightOn[index];
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8& v) {
    // Depth range has to lie within 0 to 1 and be ordered.
    if (v.MinZ < 0 || v.MaxZ > 1 || v.MinZ > v.MaxZ) return D3DERR_INVALIDCALL;
    // Sums are taken in size_t so they cannot overflow. For example, X 600 with Width 300 on an
    // 800-wide back buffer gives 900 and is rejected.
    if (std::size_t(v.X) + v.Width > std::size_t(d->size.width()) ||
        std::size_t(v.Y) + v.Height > std::size_t(d->size.height()))
        return D3DERR_INVALIDCALL; // outside the back buffer
    if (d->recording)
        d->recording->viewport = v;
    else
        d->state.viewport = v;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8& v) const {
    v = d->state.viewport;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD fvf) {
    if (d->recording)
        d->recording->fvf = fvf;
    else
        d->state.fvf = fvf;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD& fvf) const {
    fvf = d->state.fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, const VertexBufferPtr& buffer, UINT stride) {
    // Only stream 0 is supported.
    if (stream != 0) return D3DERR_INVALIDCALL;
    if (d->recording)
        d->recording->stream = detail::StreamSource{buffer, stride};
    else
        d->state.stream = {buffer, stride};
    return D3D_OK;
}

HRESULT Device::SetIndices(const IndexBufferPtr& buffer, UINT baseVertexIndex) {
    if (d->recording)
        d->recording->indices = detail::IndexSource{buffer, baseVertexIndex};
    else
        d->state.indices = {buffer, baseVertexIndex};
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, const TexturePtr& texture) {
    if (stage >= detail::kStages) return D3DERR_INVALIDCALL;
    if (d->recording)
        putValue<DWORD, TexturePtr>(d->recording->textures, stage, texture);
    else
        d->state.textures[stage] = texture;
    return D3D_OK;
}

// An out-of-range stage gives no texture instead of an error.
TexturePtr Device::GetTexture(DWORD stage) const {
    return stage < detail::kStages ? d->state.textures[stage] : nullptr;
}

// ---- drawing --------------------------------------------------------------------------

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    const UINT count = vertexCountOf(type, primitiveCount);
    if (!count) return D3DERR_INVALIDCALL;
    const auto& s = d->state.stream;
    // The buffer has to hold every vertex read. For example, a 2-triangle strip from vertex 4 with
    // stride 32 needs (4 + 4) * 32 = 256 bytes.
    if (!s.buffer || !s.stride ||
        (std::size_t(startVertex) + count) * s.stride > s.buffer->Length())
        return D3DERR_INVALIDCALL;
    // Not indexed, so the minimum-index and vertex-count arguments are 0.
    if (d->canDraw()) d->gl->draw(d->state, d->depth(), type, startVertex, count, false, 0, 0);
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount) {
    const UINT count = vertexCountOf(type, primitiveCount);
    if (!count) return D3DERR_INVALIDCALL;
    const auto& s = d->state.stream;
    const auto& ib = d->state.indices.buffer;
    if (!s.buffer || !s.stride || !ib) return D3DERR_INVALIDCALL;
    // Index size comes from the buffer's format: 4 bytes for INDEX32, otherwise 2.
    const std::size_t unit = ib->Format() == D3DFMT_INDEX32 ? 4 : 2;
    // The indices drawn have to lie inside the index buffer.
    if ((std::size_t(startIndex) + count) * unit > ib->Length()) return D3DERR_INVALIDCALL;
    // An index past the vertices would have the GPU read outside the buffer.
    const std::size_t vertices = s.buffer->Length() / s.stride;
    // Checks the buffer's maxIndex() value plus the base vertex, not only the drawn range. For
    // example, with 100 vertices and base 10, a largest index of 89 passes and 90 fails.
    if (std::size_t(d->state.indices.baseVertex) + ib->maxIndex() >= vertices)
        return D3DERR_INVALIDCALL;
    if (d->canDraw())
        d->gl->draw(d->state, d->depth(), type, startIndex, count, true, minIndex, numVertices);
    return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                UINT stride) {
    const UINT count = vertexCountOf(type, primitiveCount);
    // Vertices come from the caller's memory, so no buffer length applies; only the count, pointer
    // and stride are checked.
    if (!count || !vertices || !stride) return D3DERR_INVALIDCALL;
    if (d->canDraw()) d->gl->drawUser(d->state, d->depth(), type, count, vertices, stride);
    return D3D_OK;
}

// ---- resources ------------------------------------------------------------------------

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   VertexBufferPtr& buffer) {
    // Cleared first, so a rejected call leaves no buffer behind.
    buffer.reset();
    if (length == 0) return D3DERR_INVALIDCALL;
    buffer = std::make_shared<VertexBuffer>(length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IndexBufferPtr& buffer) {
    buffer.reset();
    // Only 16- and 32-bit indices are accepted.
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    buffer = std::make_shared<IndexBuffer>(length, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, TexturePtr& texture) {
    texture.reset();
    // Sides are bounded by this device's capabilities, which test hooks can change.
    if (width == 0 || height == 0 || width > d->adapter.caps.MaxTextureWidth ||
        height > d->adapter.caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // Answered as for no special usage: depth formats are refused here, and DXT is refused when
    // the adapter lacks it.
    if (formatAnswer(d->adapter, 0, format) != D3D_OK) return D3DERR_INVALIDCALL;
    texture = std::make_shared<Texture>(width, height, levels, usage, format, pool);
    return D3D_OK;
}

// ---- state blocks ---------------------------------------------------------------------

HRESULT Device::BeginStateBlock() {
    // Recordings do not nest.
    if (d->recording) return D3DERR_INVALIDCALL;
    d->recording = std::make_unique<detail::StateBlock>();
    return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD& token) {
    if (!d->recording) return D3DERR_INVALIDCALL;
    // Tokens come from a counter that only grows, so a deleted token is not handed out again.
    token = d->nextToken++;
    d->blocks.emplace(token, std::move(*d->recording));
    d->recording.reset();
    return D3D_OK;
}

bool Device::isRecording() const {
    return d->recording != nullptr;
}

// Only values the block recorded are written; every other state keeps its current value. For
// example, a block that recorded only D3DRS_LIGHTING changes just that state. Applying is refused
// while recording.
HRESULT Device::ApplyStateBlock(DWORD token) {
    if (d->recording) return D3DERR_INVALIDCALL;
    auto it = d->blocks.find(token);
    if (it == d->blocks.end()) return D3DERR_INVALIDCALL;
    const detail::StateBlock& b = it->second;
    auto& s = d->state;
    for (const auto& [k, v] : b.rs)
        s.rs[k] = v;
    for (const auto& [k, v] : b.tss)
        s.tss[k >> 16][k & 0xFFFF] = v;
    for (const auto& [k, m] : b.transforms)
        *transformSlot(s, D3DTRANSFORMSTATETYPE(k)) = m;
    if (b.material) s.material = *b.material;
    for (const auto& [k, l] : b.lights)
        s.lights[k] = l;
    for (const auto& [k, on] : b.lightEnables)
        s.lightOn[k] = on;
    if (b.viewport) s.viewport = *b.viewport;
    // Optional, so a recorded format of 0 is applied too.
    if (b.fvf) s.fvf = *b.fvf;
    if (b.stream) s.stream = *b.stream;
    if (b.indices) s.indices = *b.indices;
    for (const auto& [k, t] : b.textures)
        s.textures[k] = t;
    return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
    // Deleting an unknown or already deleted token fails.
    return d->blocks.erase(token) ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---- queries --------------------------------------------------------------------------

HRESULT Device::GetDeviceCaps(D3DCAPS8& caps) const {
    // The device's copy, including any anisotropy narrowing made at creation;
    // Direct3D::GetDeviceCaps reports the unnarrowed adapter.
    caps = d->adapter.caps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE& mode) const {
    mode = d->adapter.displayMode;
    return D3D_OK;
}

D3DPRESENT_PARAMETERS Device::presentParameters() const {
    return d->params;
}
QSize Device::backBufferSize() const {
    return d->size;
}
DWORD Device::behaviourFlags() const {
    return d->behaviour;
}

// Headless devices give an empty image, as does readFrontBuffer.
QImage Device::readBackBuffer() {
    return d->gl ? d->gl->read(false) : QImage();
}
QImage Device::readFrontBuffer() {
    return d->gl ? d->gl->read(true) : QImage();
}
// 0 when there is no GL or no front buffer yet.
unsigned Device::frontTexture() const {
    return d->gl && d->gl->front ? d->gl->front->texture() : 0;
}
bool Device::blitFrontBuffer(unsigned framebuffer, QSize size) const {
    return d->gl && d->gl->blitFrontTo(framebuffer, size);
}
// Null for headless devices.
QOpenGLContext* Device::context() const {
    return d->gl ? d->gl->context.get() : nullptr;
}

// ---- the Direct3D object --------------------------------------------------------------

Direct3D::Direct3D() : adapter_(defaultAdapter()) {}

// Only adapter 0 exists; any other index fails.
HRESULT Direct3D::GetDeviceCaps(UINT adapterIndex, D3DDEVTYPE, D3DCAPS8& caps) const {
    if (adapterIndex != 0) return D3DERR_INVALIDCALL;
    caps = adapter_.caps;
    return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapterIndex, D3DDISPLAYMODE& mode) const {
    if (adapterIndex != 0) return D3DERR_INVALIDCALL;
    mode = adapter_.displayMode;
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapterIndex, D3DDEVTYPE, D3DFORMAT, DWORD usage,
                                    D3DRESOURCETYPE, D3DFORMAT format) const {
    if (adapterIndex != 0) return D3DERR_INVALIDCALL;
    return formatAnswer(adapter_, usage, format);
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapterIndex, D3DDEVTYPE, D3DFORMAT, bool,
                                             D3DMULTISAMPLE_TYPE type) const {
    if (adapterIndex != 0) return D3DERR_INVALIDCALL;
    return multiSampleAnswer(adapter_, type);
}

// Unlike Direct3D::CheckDeviceFormat, this answers from the device's own copy of the adapter,
// which test hooks can change per device.
HRESULT Device::CheckDeviceFormat(DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) const {
    return formatAnswer(d->adapter, usage, format);
}

HRESULT Device::CheckDeviceMultiSampleType(D3DFORMAT, bool, D3DMULTISAMPLE_TYPE type) const {
    return multiSampleAnswer(d->adapter, type);
}

// ---- doors for the library's tests -----------------------------------------------------

namespace test_hooks {

// One struct reaches the private members, so the free functions below all go through it.
struct Access {
    static AdapterInfo& adapter(Direct3D& d3d) { return d3d.adapter_; }
    static AdapterInfo& adapter(Device& device) { return device.d->adapter; }
    static detail::InjectedFailure& failCreate(Direct3D& d3d) { return d3d.failCreate_; }
    static detail::InjectedFailure& failReset(Device& device) { return device.d->failReset; }
};

AdapterInfo& adapter(Direct3D& d3d) {
    return Access::adapter(d3d);
}
AdapterInfo& adapter(Device& device) {
    return Access::adapter(device);
}
// Stores the error and count used for later CreateDevice calls on this Direct3D object.
void failDeviceCreations(Direct3D& d3d, HRESULT error, int count) {
    Access::failCreate(d3d) = {error, count};
}
// Stores the error and count used for later Reset calls on this device.
void failResets(Device& device, HRESULT error, int count) {
    Access::failReset(device) = {error, count};
}

} // namespace test_hooks

} // namespace orvix
