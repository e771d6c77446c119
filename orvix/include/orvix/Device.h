#pragma once

// The render device: a Direct3D-8-shaped state machine drawn through OpenGL 3.3 core.
// Drawing code calls it exactly as it would call a Direct3D device (render states, stage-0
// texture states, transforms, material, light 0, flexible vertex formats, managed buffers
// and textures, state blocks), so the same algorithms and numbers apply.
//
// A device runs in one of three ways: presenting to a canvas (sfCanvas), offscreen into its
// own framebuffer (for hosts without a canvas and for tests), or with no GL context at all,
// in which case resources live in memory, queries are answered and draws are dropped.

#include "orvix/d3dtypes.h"
#include "orvix/export.h"

#include <QImage>
#include <QSize>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QOpenGLContext;

namespace orvix {

namespace detail {
struct GlState;
}
namespace test_hooks {
struct Access; // the library's own tests reach into devices through it
}

// A device object kept in the managed pool: the bytes live in memory and the GL copy is
// rebuilt from them whenever it is missing or stale.
class ORVIX_API Resource {
public:
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

protected:
    Resource() = default;

private:
    friend class Device;
    friend struct detail::GlState;
    std::weak_ptr<detail::GlState> gl_; // where to give the GL name back
    unsigned glName_ = 0;
    bool dirty_ = true;

protected:
    bool isTexture_ = false;
    void touch() { dirty_ = true; }
};

class ORVIX_API VertexBuffer : public Resource {
public:
    VertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    DWORD FVF() const { return fvf_; }
    DWORD Usage() const { return usage_; }
    // Copies `size` bytes at `offset`; fails without change when the range is outside.
    HRESULT SetData(UINT offset, UINT size, const void* data);
    HRESULT GetData(UINT offset, UINT size, void* out) const;
    std::span<const std::byte> bytes() const { return bytes_; }

private:
    std::vector<std::byte> bytes_;
    DWORD usage_;
    DWORD fvf_;
};

class ORVIX_API IndexBuffer : public Resource {
public:
    IndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    D3DFORMAT Format() const { return format_; }
    HRESULT SetData(UINT offset, UINT size, const void* data);
    HRESULT GetData(UINT offset, UINT size, void* out) const;
    std::span<const std::byte> bytes() const { return bytes_; }
    // The largest index held, so draws can refuse to read past their vertices.
    std::uint32_t maxIndex() const;

private:
    std::vector<std::byte> bytes_;
    DWORD usage_;
    D3DFORMAT format_;
    mutable std::uint32_t maxIndex_ = 0;
    mutable bool maxKnown_ = false;
};

// A 2D texture with its mip levels, each kept as the raw bytes of its format (DXT1 levels
// as 4x4 blocks).
class ORVIX_API Texture : public Resource {
public:
    Texture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    UINT GetLevelCount() const { return static_cast<UINT>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC& desc) const;
    D3DFORMAT Format() const { return format_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    // Row pitch in bytes of a level (for DXT1: one row of 4x4 blocks).
    UINT levelPitch(UINT level) const;
    UINT levelWidth(UINT level) const;
    UINT levelHeight(UINT level) const;
    // Replaces a level's bytes; `size` must be the level's exact size.
    HRESULT SetLevelData(UINT level, const void* data, std::size_t size);
    std::span<const std::byte> levelBytes(UINT level) const;

    static std::size_t levelSize(D3DFORMAT format, UINT width, UINT height);
    static UINT fullChainLength(UINT width, UINT height);

private:
    UINT width_, height_;
    D3DFORMAT format_;
    DWORD usage_;
    std::vector<std::vector<std::byte>> levels_;
};

using VertexBufferPtr = std::shared_ptr<VertexBuffer>;
using IndexBufferPtr = std::shared_ptr<IndexBuffer>;
using TexturePtr = std::shared_ptr<Texture>;

// What the adapter offers; the device answers capability and format questions from it.
struct AdapterInfo {
    D3DCAPS8 caps;
    D3DDISPLAYMODE displayMode;
    bool multiSample2 = true; // 2-sample multisampling for the back buffer
    bool depth16 = true;      // a D16 depth-stencil surface
    bool dxt1 = true;         // DXT1 textures
    bool glAvailable = true;  // false: devices run without a GL context
};

namespace detail {
// A failure a test asks for (through test_hooks): the next `count` calls fail with `error`.
struct InjectedFailure {
    HRESULT error = D3D_OK;
    int count = 0;
    // True, using one up, when the call is to fail.
    bool strikes() {
        if (count <= 0) return false;
        --count;
        return true;
    }
};
} // namespace detail

class Device;

// Where a device shows its frames: the canvas gives the context to share textures with and
// the size of its window; the device says when a frame has been presented.
class ORVIX_API PresentTarget {
public:
    virtual ~PresentTarget() = default;
    virtual QOpenGLContext* shareContext() const = 0;
    virtual QSize windowPixelSize() const = 0;
    virtual void framePresented(Device& device) = 0;
};

// The Direct3D object: adapter queries and device creation.
class ORVIX_API Direct3D {
public:
    Direct3D();
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8& caps) const;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE& mode) const;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE rtype, D3DFORMAT checkFormat) const;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                       bool windowed, D3DMULTISAMPLE_TYPE multiSample) const;
    // `target` null: an offscreen device of the parameters' size.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, PresentTarget* target, DWORD behaviour,
                         D3DPRESENT_PARAMETERS& params, std::shared_ptr<Device>& device);

private:
    friend class Device;
    friend struct test_hooks::Access;
    AdapterInfo adapter_;
    detail::InjectedFailure failCreate_;
};

// The DirectX root object: it only makes Direct3D objects.
class ORVIX_API DirectX8 {
public:
    std::shared_ptr<Direct3D> Direct3DCreate() const { return std::make_shared<Direct3D>(); }
};

class ORVIX_API Device {
public:
    enum class Mode { Headless, Offscreen, Canvas };

    // A device with its own offscreen framebuffer; falls back to a headless one when no GL
    // context can be made.
    static std::shared_ptr<Device> createOffscreen(int width, int height);
    static std::shared_ptr<Device> createHeadless(int width = 0, int height = 0);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Mode mode() const;

    // Frame.
    HRESULT TestCooperativeLevel() const;
    HRESULT Reset(D3DPRESENT_PARAMETERS& params);
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Present();

    // States.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD& value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD& value) const;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX& m);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX& m) const;
    HRESULT SetMaterial(const D3DMATERIAL8& material);
    HRESULT GetMaterial(D3DMATERIAL8& material) const;
    HRESULT SetLight(DWORD index, const D3DLIGHT8& light);
    HRESULT GetLight(DWORD index, D3DLIGHT8& light) const;
    HRESULT LightEnable(DWORD index, bool enable);
    HRESULT GetLightEnable(DWORD index, bool& enable) const;
    HRESULT SetViewport(const D3DVIEWPORT8& viewport);
    HRESULT GetViewport(D3DVIEWPORT8& viewport) const;
    // Direct3D 8 sets the flexible vertex format through its vertex shader call.
    HRESULT SetVertexShader(DWORD fvf);
    HRESULT GetVertexShader(DWORD& fvf) const;
    HRESULT SetStreamSource(UINT stream, const VertexBufferPtr& buffer, UINT stride);
    HRESULT SetIndices(const IndexBufferPtr& buffer, UINT baseVertexIndex);
    HRESULT SetTexture(DWORD stage, const TexturePtr& texture);
    TexturePtr GetTexture(DWORD stage) const;

    // Drawing.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride);

    // Resources (managed pool whatever the pool asked for).
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               VertexBufferPtr& buffer);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IndexBufferPtr& buffer);
    // `levels` 0 makes the whole chain down to 1 x 1.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, TexturePtr& texture);

    // State blocks: while recording, state calls are captured instead of applied.
    HRESULT BeginStateBlock();
    HRESULT EndStateBlock(DWORD& token);
    HRESULT ApplyStateBlock(DWORD token);
    HRESULT DeleteStateBlock(DWORD token);
    bool isRecording() const;

    // Queries.
    HRESULT GetDeviceCaps(D3DCAPS8& caps) const;
    HRESULT GetDisplayMode(D3DDISPLAYMODE& mode) const;
    // The adapter's format answers, from this device's own copy of what the adapter offers
    // (so a test that changes it is heard by everything drawing on the device).
    HRESULT CheckDeviceFormat(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) const;
    HRESULT CheckDeviceMultiSampleType(D3DFORMAT format, bool windowed,
                                       D3DMULTISAMPLE_TYPE type) const;
    D3DPRESENT_PARAMETERS presentParameters() const;
    QSize backBufferSize() const;
    DWORD behaviourFlags() const;

    // The back buffer as an image (top row first); the front buffer is what was presented
    // last. Both are empty without a GL context.
    QImage readBackBuffer();
    QImage readFrontBuffer();
    // The GL texture holding the last presented frame, in the context shared with the
    // present target (0 without one).
    unsigned frontTexture() const;
    // Copies the last presented frame, scaled to `size`, into `framebuffer` of the current
    // GL context. False, leaving the framebuffer alone, when that context does not share
    // the device's textures: the frame then travels through readFrontBuffer.
    bool blitFrontBuffer(unsigned framebuffer, QSize size) const;
    QOpenGLContext* context() const;

    // Lost-device signalling by the present target: lost while its window cannot show
    // anything, then "needs reset" until Reset. A device whose window has not shown a
    // frame yet has lost nothing and becomes ready at once (`needsReset` false).
    void setLost(bool lost, bool needsReset = true);
    // The present target is going away while models still hold the device: later frames
    // and resets no longer ask it for anything.
    void forgetTarget();

private:
    struct ORVIX_LOCAL Impl;
    friend class Direct3D;
    friend struct test_hooks::Access;
    // A device of its own for hosts without a canvas: a depth buffer, the adapter's defaults.
    static std::shared_ptr<Device> createWithoutTarget(int width, int height, bool gl);
    explicit Device(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace orvix
