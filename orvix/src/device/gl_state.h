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
    void applyState(const DeviceState& s, bool depthBuffer, bool pretransformed);
    void setupAttributes(DWORD fvf, UINT stride, std::size_t base);
    GLuint upload(Resource& r);
    void uploadBuffer(Resource& r, GLenum target, std::span<const std::byte> bytes);
    void uploadTexture(Texture& t);
    void lookUpUniforms();
    std::array<GLint, std::size_t(Uniform::count)> uniforms_{};
    GLint loc(Uniform u) const { return uniforms_[std::size_t(u)]; }
};

} // namespace orvix::detail
