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
#include <memory>
#include <unordered_map>
#include <vector>

namespace orvix::detail {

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
    std::unordered_map<std::string, GLint> uniforms_;
    GLint loc(const char* name);
};

} // namespace orvix::detail
