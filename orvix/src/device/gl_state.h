#pragma once

// The GL side of a device: its own context (sharing textures with the canvas's when there
// is one), the back and front framebuffers, the pipeline program and the GL copies of the
// managed resources.

#include "device/device_state.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace orvix::detail {

// The program's uniforms, looked up once after linking.
enum class Uniform {
    uAlphaArg1,
    uAlphaArg2,
    uAlphaFunc,
    uAlphaOp,
    uAlphaRef,
    uAlphaTest,
    uAmbient,
    uAmbientSource,
    uColorArg1,
    uColorArg2,
    uColorOp,
    uColorVertex,
    uDiffuseSource,
    uEmissiveSource,
    uFogColor,
    uFogDensity,
    uFogEnd,
    uFogMode,
    uFogStart,
    uFogZ,
    uHasColor,
    uHasNormal,
    uHasTexture,
    uLightAmbient,
    uLightDiffuse,
    uLightDir,
    uLightOn,
    uLightSpecular,
    uLighting,
    uLocalViewer,
    uMatAmbient,
    uMatDiffuse,
    uMatEmissive,
    uMatPower,
    uMatSpecular,
    uNormalMatrix,
    uNormalize,
    uPretransformed,
    uProj,
    uSpecularEnable,
    uSpecularSource,
    uTFactor,
    uTexture,
    uViewport,
    uWorldView,
    count
};
inline constexpr std::array<const char*, std::size_t(Uniform::count)> kUniformNames = {
    "uAlphaArg1",      "uAlphaArg2",   "uAlphaFunc",      "uAlphaOp",        "uAlphaRef",
    "uAlphaTest",      "uAmbient",     "uAmbientSource",  "uColorArg1",      "uColorArg2",
    "uColorOp",        "uColorVertex", "uDiffuseSource",  "uEmissiveSource", "uFogColor",
    "uFogDensity",     "uFogEnd",      "uFogMode",        "uFogStart",       "uFogZ",
    "uHasColor",       "uHasNormal",   "uHasTexture",     "uLightAmbient",   "uLightDiffuse",
    "uLightDir",       "uLightOn",     "uLightSpecular",  "uLighting",       "uLocalViewer",
    "uMatAmbient",     "uMatDiffuse",  "uMatEmissive",    "uMatPower",       "uMatSpecular",
    "uNormalMatrix",   "uNormalize",   "uPretransformed", "uProj",           "uSpecularEnable",
    "uSpecularSource", "uTFactor",     "uTexture",        "uViewport",       "uWorldView"};

// A value as last sent to GL, so that sending the same again can be skipped.
template <class T> class Sent {
public:
    // True, remembering `value`, when it differs from what was sent last or nothing is
    // known yet: the caller then sends it.
    bool update(const T& value) {
        if (known_ && value_ == value) return false;
        value_ = value;
        known_ = true;
        return true;
    }
    void forget() { known_ = false; }

private:
    T value_{};
    bool known_ = false;
};

// Where the vertex attributes read from: a buffer, laid out by a vertex format and stride.
struct VertexLayout {
    GLuint buffer = 0;
    DWORD fvf = 0;
    UINT stride = 0;
    bool operator==(const VertexLayout&) const = default;
};

struct SamplerSettings {
    GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    float lodBias = 0, anisotropy = 0;
    bool operator==(const SamplerSettings&) const = default;
};

// The settings of the device's context that draws change, as last sent. Qt's framebuffer
// objects bind framebuffers and textures of their own, so the whole record is forgotten
// after the operations that use them (resize, read-back, present); deleting GL objects
// forgets the bindings that named them.
struct ContextSettings {
    Sent<bool> backBufferBound;
    Sent<std::array<GLint, 4>> viewport;
    Sent<std::array<float, 2>> depthRange;
    Sent<bool> depthTest, depthMask, blend, cull;
    Sent<GLenum> depthFunc, blendEquation, cullFace, polygonMode;
    Sent<std::array<GLenum, 2>> blendFunc;
    Sent<std::array<bool, 4>> colorMask;
    Sent<GLuint> program, vertexArray, arrayBuffer, elementBuffer, texture;
    Sent<bool> samplerBound;
    Sent<SamplerSettings> sampler;
    Sent<VertexLayout> layout;
};

struct GlState : std::enable_shared_from_this<GlState> {
    // Null when no GL 3.3 core context can be made here.
    static std::shared_ptr<GlState> create(QOpenGLContext* share, QSize size, int samples);
    ~GlState();

    bool makeCurrent();
    bool resize(QSize size, int samples);
    void collectGarbage();
    void bindBackBuffer();

    void clear(const DeviceState& s, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
               float z, DWORD stencil, bool depthBuffer);
    // Draws with the current state; `indexed` uses the bound index buffer.
    void draw(const DeviceState& s, bool depthBuffer, D3DPRIMITIVETYPE type, UINT first,
              UINT vertexCount, bool indexed, UINT minIndex, UINT numVertices);
    void drawUser(const DeviceState& s, bool depthBuffer, D3DPRIMITIVETYPE type, UINT vertexCount,
                  const void* vertices, UINT stride);
    void present();
    QImage read(bool front);
    // Copies the front buffer, scaled to `size`, into `framebuffer` of the current context,
    // which must share textures with this one; false when it does not.
    bool blitFrontTo(GLuint framebuffer, QSize size);

    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    std::unique_ptr<QOpenGLShaderProgram> program;
    std::unique_ptr<QOpenGLFramebufferObject> back, front;
    QSize size;
    int samples = 0;
    GLuint vao = 0, userVbo = 0, sampler = 0;
    bool s3tc = false;
    bool anisotropy = false;
    float maxAnisotropy = 1.0f;
    std::vector<GLuint> deadBuffers, deadTextures;

private:
    // Sends what the state asks of GL and differs from what was sent before.
    void applyState(const DeviceState& s, bool depthBuffer, bool pretransformed);
    void applyRasterState(const DeviceState& s, bool depthBuffer);
    void applyTexture(const DeviceState& s);
    void setupAttributes(GLuint buffer, DWORD fvf, UINT stride);
    GLuint upload(Resource& r);
    void bindBuffer(GLenum target, GLuint name);
    void uploadBuffer(Resource& r, GLenum target, std::span<const std::byte> bytes);
    void uploadTexture(Texture& t);
    void setCapability(Sent<bool>& sent, GLenum capability, bool on);
    void setColorMask(std::array<bool, 4> mask);
    void setDepthMask(bool on);
    void lookUpUniforms();
    // Each sends the uniform when its value differs from the one sent last.
    void setUniform(Uniform u, GLint value);
    void setUniform(Uniform u, bool value) { setUniform(u, GLint(value)); }
    void setUniform(Uniform u, float value);
    void setUniform(Uniform u, const glm::vec3& value);
    void setUniform(Uniform u, const glm::vec4& value);
    void setUniform(Uniform u, const glm::mat3& value);
    void setUniform(Uniform u, const glm::mat4& value);
    bool uniformChanged(Uniform u, const void* value, std::size_t bytes);
    // GL errors since the last check, reported with where they surfaced (debug builds).
    void checkErrors(const char* where);

    std::array<GLint, std::size_t(Uniform::count)> uniforms_{};
    GLint loc(Uniform u) const { return uniforms_[std::size_t(u)]; }
    // Uniform values as last sent (the program's own state: nothing else changes them).
    struct SentUniform {
        std::array<std::byte, 64> bytes{};
        bool known = false;
    };
    std::array<SentUniform, std::size_t(Uniform::count)> sentUniforms_{};
    ContextSettings sent_;
};

} // namespace orvix::detail
