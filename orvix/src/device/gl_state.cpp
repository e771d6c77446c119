/*
 * Translates the fixed-function state held in a DeviceState into OpenGL 3.3 core calls on a
 * private offscreen context, drawing into a possibly multisampled back framebuffer object that
 * present copies into a single-sample front one. Every GL setting goes through a cache (sent_ and
 * sentUniforms_), so a call is issued only when its value differs from the last one sent; code
 * that changes GL behind that cache, such as Qt's framebuffer helpers, resets or forgets the
 * matching entries. A draw runs bindBackBuffer, then applyState (raster state, uniforms, stage-0
 * texture), then uploads vertex and index data and sets attribute pointers. Resources remember
 * which GlState holds their GL name, and a name held by another one is queued there for deletion
 * and rebuilt here.
 */
#include "device/gl_state.h"

#include "device/pipeline_shaders.h"

#include <QGuiApplication>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObjectFormat>
#include <QOpenGLFunctions>
#include <QOpenGLVersionFunctionsFactory>
#include <algorithm>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <squish.h>

namespace orvix::detail {
namespace {

constexpr GLenum kCompressedRgbaDxt1 = 0x83F1; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum kMaxAnisotropy = 0x84FE;      // GL_TEXTURE_MAX_ANISOTROPY_EXT
constexpr GLenum kMaxAnisotropyLimit = 0x84FF; // GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT

glm::vec4 colorValue(const D3DCOLORVALUE& c) {
    return {c.r, c.g, c.b, c.a};
}
// Unpacks a D3DCOLOR laid out as 0xAARRGGBB into RGBA floats, e.g. 0x80FF0000 gives (1, 0, 0,
// 128/255).
glm::vec4 colorBits(D3DCOLOR c) {
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
            ((c >> 24) & 0xFF) / 255.0f};
}
// Same memory layout: row vectors in rows equal column vectors in columns.
glm::mat4 toGlm(const D3DMATRIX& m) {
    return glm::make_mat4(&m.m[0][0]);
}

// Maps a Direct3D blend factor to GL's; any value not listed maps to GL_ONE.
GLenum blendFactor(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}
// Unlisted operations, D3DBLENDOP_ADD among them, become GL_FUNC_ADD.
GLenum blendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}
// Unlisted values, D3DCMP_ALWAYS among them, become GL_ALWAYS.
GLenum compareFunc(DWORD c) {
    switch (c) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}
// D3DPT_TRIANGLELIST and any unlisted type become GL_TRIANGLES.
GLenum primitiveMode(D3DPRIMITIVETYPE t) {
    switch (t) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}
// D3DTADDRESS_WRAP and unlisted modes become GL_REPEAT.
GLenum addressMode(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Back and front buffers share this format, RGBA8 colour with a combined depth-stencil attachment;
// samples 0 means no multisampling.
QOpenGLFramebufferObjectFormat fboFormat(int samples) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setSamples(samples);
    return format;
}

} // namespace

// Returns nullptr on any failure: no QGuiApplication (an offscreen surface needs one), a context
// below 3.3, an invalid surface, missing 3.3 core functions, shaders that fail to compile or link,
// or framebuffers that cannot be made. Passing share lets another context read this one's
// textures, which blitFrontTo relies on.
std::shared_ptr<GlState> GlState::create(QOpenGLContext* share, QSize size, int samples) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    auto gl = std::make_shared<GlState>();
    gl->context = std::make_unique<QOpenGLContext>();
    gl->context->setFormat(format);
    if (share) gl->context->setShareContext(share);
    if (!gl->context->create()) return nullptr;
    // The driver may hand back a lower version than requested, so the actual format is checked.
    const auto actual = gl->context->format();
    if (actual.majorVersion() < 3 || (actual.majorVersion() == 3 && actual.minorVersion() < 3))
        return nullptr;
    gl->surface = std::make_unique<QOffscreenSurface>();
    gl->surface->setFormat(gl->context->format());
    gl->surface->create();
    if (!gl->surface->isValid() || !gl->context->makeCurrent(gl->surface.get())) return nullptr;
    gl->f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(gl->context.get());
    if (!gl->f) return nullptr;
    gl->f->initializeOpenGLFunctions();

    gl->program = std::make_unique<QOpenGLShaderProgram>();
    if (!gl->program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !gl->program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
        !gl->program->link()) {
        qWarning("orvix: pipeline program failed: %s", qPrintable(gl->program->log()));
        return nullptr;
    }
    // Locations are cached right after linking for setUniform to look up through loc.
    gl->lookUpUniforms();
    // One vertex array object serves every draw; setupAttributes re-points the attributes inside
    // it.
    gl->f->glGenVertexArrays(1, &gl->vao);
    // userVbo receives the vertices of every drawUser call.
    gl->f->glGenBuffers(1, &gl->userVbo);
    gl->f->glGenSamplers(1, &gl->sampler);
    // Set once: Direct3D's front faces and stage 0 are all this context ever uses.
    gl->f->glFrontFace(GL_CCW);
    gl->f->glActiveTexture(GL_TEXTURE0);
    // Without S3TC, DXT textures are decompressed on the CPU in uploadTexture; without anisotropic
    // filtering, the anisotropy sampler parameter is never set.
    gl->s3tc = gl->context->hasExtension("GL_EXT_texture_compression_s3tc");
    gl->anisotropy = gl->context->hasExtension("GL_EXT_texture_filter_anisotropic") ||
                     gl->context->hasExtension("GL_ARB_texture_filter_anisotropic");
    if (gl->anisotropy) gl->f->glGetFloatv(kMaxAnisotropyLimit, &gl->maxAnisotropy);
    // Building the framebuffers also clears them and primes the mask cache.
    if (!gl->resize(size, samples)) return nullptr;
    return gl;
}

// Deleting GL objects needs this context current; queued dead names go first, then the
// framebuffers and program are reset while it still is.
GlState::~GlState() {
    if (!context || !makeCurrent()) return;
    collectGarbage();
    back.reset();
    front.reset();
    program.reset();
    if (f) {
        f->glDeleteVertexArrays(1, &vao);
        f->glDeleteBuffers(1, &userVbo);
        f->glDeleteSamplers(1, &sampler);
    }
    context->doneCurrent();
}

bool GlState::makeCurrent() {
    if (QOpenGLContext::currentContext() == context.get()) return true;
    return context->makeCurrent(surface.get());
}

// Sizes are raised to at least 1x1. If either buffer fails, the back buffer is retried without
// samples and samples becomes 0; if that still fails, false is returned without updating size and
// samples.
bool GlState::resize(QSize newSize, int newSamples) {
    if (!makeCurrent()) return false;
    sent_ = {}; // the framebuffer objects bind what they need
    newSize = newSize.expandedTo(QSize(1, 1));
    back = std::make_unique<QOpenGLFramebufferObject>(newSize, fboFormat(newSamples));
    front = std::make_unique<QOpenGLFramebufferObject>(newSize, fboFormat(0));
    if (!back->isValid() || !front->isValid()) {
        // Multisampling may be refused for this size; plain buffers still draw.
        back = std::make_unique<QOpenGLFramebufferObject>(newSize, fboFormat(0));
        newSamples = 0;
        if (!back->isValid() || !front->isValid()) return false;
    }
    size = newSize;
    samples = newSamples;
    // Masks are forced on so the clears below reach every colour channel and every depth and
    // stencil bit, and the cache matches GL afterwards.
    setColorMask({true, true, true, true});
    setDepthMask(true);
    f->glStencilMask(0xFF);
    for (auto* fbo : {back.get(), front.get()}) {
        fbo->bind();
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // The loop left the front buffer bound, so the cache must not claim the back one is.
    sent_.backBufferBound.forget();
    checkErrors("resize");
    return true;
}

void GlState::collectGarbage() {
    // Deleting an object unbinds it, and its name may come back for a new one.
    if (!deadBuffers.empty()) {
        // The cached buffer, attribute-layout and texture bindings are forgotten because a reused
        // name would otherwise look already bound and skip its bind.
        f->glDeleteBuffers(GLsizei(deadBuffers.size()), deadBuffers.data());
        sent_.arrayBuffer.forget();
        sent_.elementBuffer.forget();
        sent_.layout.forget();
    }
    if (!deadTextures.empty()) {
        f->glDeleteTextures(GLsizei(deadTextures.size()), deadTextures.data());
        sent_.texture.forget();
    }
    deadBuffers.clear();
    deadTextures.clear();
}

// Starts every clear and draw: makes the context current, deletes names queued by other devices,
// then binds the back buffer unless the cache says it already is.
void GlState::bindBackBuffer() {
    makeCurrent();
    collectGarbage();
    if (sent_.backBufferBound.update(true)) back->bind();
}

// Issues glEnable or glDisable only when the value differs from the cached one.
void GlState::setCapability(Sent<bool>& sent, GLenum capability, bool on) {
    if (!sent.update(on)) return;
    if (on)
        f->glEnable(capability);
    else
        f->glDisable(capability);
}

void GlState::setColorMask(std::array<bool, 4> mask) {
    if (sent_.colorMask.update(mask)) f->glColorMask(mask[0], mask[1], mask[2], mask[3]);
}
void GlState::setDepthMask(bool on) {
    if (sent_.depthMask.update(on)) f->glDepthMask(on ? GL_TRUE : GL_FALSE);
}

// Compares the raw bytes with the last value sent for this uniform; until a value is known the
// call always sends. sent.bytes must hold at least a mat4, the largest value passed.
bool GlState::uniformChanged(Uniform u, const void* value, std::size_t bytes) {
    SentUniform& sent = sentUniforms_[std::size_t(u)];
    if (sent.known && std::memcmp(sent.bytes.data(), value, bytes) == 0) return false;
    std::memcpy(sent.bytes.data(), value, bytes);
    sent.known = true;
    return true;
}
// bool arguments land here as 0 or 1.
void GlState::setUniform(Uniform u, GLint value) {
    if (uniformChanged(u, &value, sizeof value)) f->glUniform1i(loc(u), value);
}
void GlState::setUniform(Uniform u, float value) {
    if (uniformChanged(u, &value, sizeof value)) f->glUniform1f(loc(u), value);
}
void GlState::setUniform(Uniform u, const glm::vec3& value) {
    if (uniformChanged(u, &value[0], sizeof value)) f->glUniform3fv(loc(u), 1, &value[0]);
}
void GlState::setUniform(Uniform u, const glm::vec4& value) {
    if (uniformChanged(u, &value[0], sizeof value)) f->glUniform4fv(loc(u), 1, &value[0]);
}
void GlState::setUniform(Uniform u, const glm::mat3& value) {
    if (uniformChanged(u, &value[0][0], sizeof value))
        f->glUniformMatrix3fv(loc(u), 1, GL_FALSE, &value[0][0]);
}
void GlState::setUniform(Uniform u, const glm::mat4& value) {
    if (uniformChanged(u, &value[0][0], sizeof value))
        f->glUniformMatrix4fv(loc(u), 1, GL_FALSE, &value[0][0]);
}

// Only in debug builds: drains every queued GL error, logging each with the name of the calling
// step.
void GlState::checkErrors([[maybe_unused]] const char* where) {
#ifndef NDEBUG
    for (GLenum error = f->glGetError(); error != GL_NO_ERROR; error = f->glGetError())
        qWarning("orvix: GL error 0x%04x in %s", error, where);
#endif
}

// uniforms_ follows the order of kUniformNames, which is how a Uniform value maps to its location.
void GlState::lookUpUniforms() {
    for (std::size_t i = 0; i < kUniformNames.size(); ++i)
        uniforms_[i] = program->uniformLocation(kUniformNames[i]);
}

// Clears only inside the viewport, whether the whole target or each given rect; depth and stencil
// are cleared only when the device has a depth buffer. With no applicable flag nothing is cleared.
void GlState::clear(const DeviceState& s, DWORD count, const D3DRECT* rects, DWORD flags,
                    D3DCOLOR color, float z, DWORD stencil, bool depthBuffer) {
    bindBackBuffer();
    GLbitfield mask = 0;
    // Direct3D clears whatever the render states' write masks say; the next draw puts them
    // back.
    if (flags & D3DCLEAR_TARGET) {
        const auto c = colorBits(color);
        // Alpha is cleared to 1 whatever the colour's alpha byte holds.
        f->glClearColor(c.r, c.g, c.b, 1.0f);
        setColorMask({true, true, true, true});
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && depthBuffer) {
        f->glClearDepth(z);
        setDepthMask(true);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && depthBuffer) {
        f->glClearStencil(GLint(stencil));
        // The stencil mask is not cached, so it is set directly to let every bit clear.
        f->glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!mask) return;
    // The scissor test is toggled directly, outside the cache, since nothing else here enables it.
    f->glEnable(GL_SCISSOR_TEST);
    const int h = size.height();
    auto clearRect = [&](int x1, int y1, int x2, int y2) {
        const auto& v = s.viewport;
        x1 = std::max<int>(x1, int(v.X));
        y1 = std::max<int>(y1, int(v.Y));
        x2 = std::min<int>(x2, int(v.X + v.Width));
        y2 = std::min<int>(y2, int(v.Y + v.Height));
        if (x2 <= x1 || y2 <= y1) return;
        // Rects are in Direct3D's top-down pixels while GL's scissor counts from the bottom:
        // height 480 and a rect with y1 10, y2 110 give scissor y 370 and height 100.
        f->glScissor(x1, h - y2, x2 - x1, y2 - y1);
        f->glClear(mask);
    };
    // No rects or a count of 0 clears the whole buffer, still clipped to the viewport.
    if (count == 0 || !rects)
        clearRect(0, 0, size.width(), size.height());
    else
        for (DWORD i = 0; i < count; ++i)
            clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    f->glDisable(GL_SCISSOR_TEST);
    checkErrors("Clear");
}

// Element-array bindings have their own cache entry; every other target shares the array-buffer
// one.
void GlState::bindBuffer(GLenum target, GLuint name) {
    Sent<GLuint>& bound =
        target == GL_ELEMENT_ARRAY_BUFFER ? sent_.elementBuffer : sent_.arrayBuffer;
    if (bound.update(name)) f->glBindBuffer(target, name);
}

// Creates the buffer name on first use and uploads the whole span only when the resource is marked
// dirty; the buffer stays bound to target afterwards.
void GlState::uploadBuffer(Resource& r, GLenum target, std::span<const std::byte> bytes) {
    if (!r.glName_) f->glGenBuffers(1, &r.glName_);
    bindBuffer(target, r.glName_);
    if (r.dirty_) {
        f->glBufferData(target, GLsizeiptr(bytes.size()), bytes.data(), GL_STATIC_DRAW);
        r.dirty_ = false;
    }
}

// Binds the texture on unit 0, the only unit activated, and when dirty uploads every mip level the
// texture reports.
void GlState::uploadTexture(Texture& t) {
    if (!t.glName_) f->glGenTextures(1, &t.glName_);
    if (sent_.texture.update(t.glName_)) f->glBindTexture(GL_TEXTURE_2D, t.glName_);
    if (!t.dirty_) return;
    t.dirty_ = false;
    const UINT levels = t.GetLevelCount();
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Limiting the max level to the real level count keeps a texture with fewer levels than a full
    // chain complete; 3 levels give max level 2.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
    // Rows are tightly packed: a 3-pixel R5G6B5 row is 6 bytes, which the default 4-byte alignment
    // would misread.
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<unsigned char> rgba;
    for (UINT l = 0; l < levels; ++l) {
        const GLsizei w = GLsizei(t.levelWidth(l)), h = GLsizei(t.levelHeight(l));
        const auto bytes = t.levelBytes(l);
        switch (t.Format()) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            // BGRA with the reversed 8_8_8_8 type reads each 32-bit 0xAARRGGBB value whole, in
            // Direct3D's channel order.
            f->glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, w, h, 0, GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, bytes.data());
            break;
        case D3DFMT_A1R5G5B5:
            f->glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGB5_A1, w, h, 0, GL_BGRA,
                            GL_UNSIGNED_SHORT_1_5_5_5_REV, bytes.data());
            break;
        case D3DFMT_A4R4G4B4:
            f->glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA4, w, h, 0, GL_BGRA,
                            GL_UNSIGNED_SHORT_4_4_4_4_REV, bytes.data());
            break;
        case D3DFMT_R5G6B5:
            f->glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGB565, w, h, 0, GL_RGB,
                            GL_UNSIGNED_SHORT_5_6_5, bytes.data());
            break;
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5: {
            const int flag = t.Format() == D3DFMT_DXT1   ? squish::kDxt1
                             : t.Format() == D3DFMT_DXT3 ? squish::kDxt3
                                                         : squish::kDxt5;
            // With S3TC support the blocks are handed to GL unchanged; otherwise squish expands
            // each level into the reused rgba buffer as 8-bit RGBA.
            if (s3tc) {
                const GLenum internal = t.Format() == D3DFMT_DXT1   ? kCompressedRgbaDxt1
                                        : t.Format() == D3DFMT_DXT3 ? 0x83F2
                                                                    : 0x83F3;
                f->glCompressedTexImage2D(GL_TEXTURE_2D, GLint(l), internal, w, h, 0,
                                          GLsizei(bytes.size()), bytes.data());
            } else {
                rgba.assign(std::size_t(w) * h * 4, 0);
                squish::DecompressImage(rgba.data(), w, h, bytes.data(), flag);
                f->glTexImage2D(GL_TEXTURE_2D, GLint(l), GL_RGBA8, w, h, 0, GL_RGBA,
                                GL_UNSIGNED_BYTE, rgba.data());
            }
            break;
        }
        default:
            break;
        }
    }
}

// Ties r to this GlState. If another GlState holds its name, that name goes on the owner's dead
// list, deleted when the owner next binds its back buffer or is destroyed, and r is reset to name
// 0 and marked dirty so the following upload call creates and fills a fresh name here. Returns the
// name now held, 0 right after a reset.
GLuint GlState::upload(Resource& r) {
    auto owner = r.gl_.lock();
    if (owner.get() != this) {
        // Made on another device (or its GL copy died with an old context): start afresh.
        if (owner && r.glName_) {
            (r.isTexture_ ? owner->deadTextures : owner->deadBuffers).push_back(r.glName_);
        }
        r.glName_ = 0;
        r.dirty_ = true;
        r.gl_ = weak_from_this();
    }
    return r.glName_;
}

// Keyed on buffer, FVF and stride: the same triple means the vertex array already holds these
// pointers. Offsets follow FVF order (position, normal, diffuse, specular, texture coordinates),
// so XYZ, NORMAL, DIFFUSE and TEX1 put colour at 24 and the coordinates at 32.
void GlState::setupAttributes(GLuint buffer, DWORD fvf, UINT stride) {
    // The pointers name `buffer`, which must be the one bound to GL_ARRAY_BUFFER now.
    if (!sent_.layout.update({buffer, fvf, stride})) return;
    std::size_t offset = 0;
    auto pointer = [&](GLuint index, GLint count, GLenum type, GLboolean norm) {
        f->glEnableVertexAttribArray(index);
        f->glVertexAttribPointer(index, count, type, norm, GLsizei(stride),
                                 reinterpret_cast<const void*>(offset));
    };
    // Disabling all four first means attributes the FVF lacks fall back to constant values instead
    // of stale pointers.
    for (GLuint i = 0; i < 4; ++i)
        f->glDisableVertexAttribArray(i);
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZRHW) {
        pointer(0, 4, GL_FLOAT, GL_FALSE);
        offset += 16;
    } else {
        pointer(0, 3, GL_FLOAT, GL_FALSE);
        offset += 12;
        context->functions()->glVertexAttrib4f(0, 0, 0, 0, 1);
    }
    if (fvf & D3DFVF_NORMAL) {
        pointer(1, 3, GL_FLOAT, GL_FALSE);
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        // A size of GL_BGRA tells GL the four bytes of a D3DCOLOR are in B, G, R, A order; it
        // swaps them to RGBA, normalised to 0..1.
        pointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        offset += 4;
    }
    // Specular colour is stepped over, not fed to the shader.
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    // Only the first texture coordinate set is read; with none, attribute 3 reads the constant (0,
    // 0, 0, 1).
    if ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT)
        pointer(3, 2, GL_FLOAT, GL_FALSE);
    else
        context->functions()->glVertexAttrib4f(3, 0, 0, 0, 1);
}

// Sets viewport, depth range, depth test, blending, culling, colour mask and fill mode from the
// render states; the depth function and write mask are updated only while the depth test is on,
// and blend factors and equation only while blending is on.
void GlState::applyRasterState(const DeviceState& s, bool depthBuffer) {
    const auto& rs = s.rs;
    // Viewport: Direct3D counts from the top, GL from the bottom.
    const auto& v = s.viewport;
    // Back buffer height 600 with viewport Y 100 and Height 200 gives GL y = 600 - 300 = 300.
    const std::array<GLint, 4> viewport{GLint(v.X), size.height() - GLint(v.Y + v.Height),
                                        GLsizei(v.Width), GLsizei(v.Height)};
    if (sent_.viewport.update(viewport))
        f->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (sent_.depthRange.update({v.MinZ, v.MaxZ})) f->glDepthRange(v.MinZ, v.MaxZ);

    // Without a depth buffer the test stays off whatever D3DRS_ZENABLE says.
    const bool depthTest = depthBuffer && rs[D3DRS_ZENABLE];
    setCapability(sent_.depthTest, GL_DEPTH_TEST, depthTest);
    if (depthTest) {
        const GLenum func = compareFunc(rs[D3DRS_ZFUNC]);
        if (sent_.depthFunc.update(func)) f->glDepthFunc(func);
        setDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    }
    const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    setCapability(sent_.blend, GL_BLEND, blend);
    if (blend) {
        const std::array<GLenum, 2> factors{blendFactor(rs[D3DRS_SRCBLEND]),
                                            blendFactor(rs[D3DRS_DESTBLEND])};
        if (sent_.blendFunc.update(factors)) f->glBlendFunc(factors[0], factors[1]);
        const GLenum equation = blendEquation(rs[D3DRS_BLENDOP]);
        if (sent_.blendEquation.update(equation)) f->glBlendEquation(equation);
    }
    // Direct3D names the faces it drops by their winding as seen on screen; that is GL's
    // winding in window coordinates too (front faces are counter-clockwise, set once).
    const bool cull = rs[D3DRS_CULLMODE] != D3DCULL_NONE;
    setCapability(sent_.cull, GL_CULL_FACE, cull);
    if (cull) {
        const GLenum face = rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_BACK : GL_FRONT;
        if (sent_.cullFace.update(face)) f->glCullFace(face);
    }
    const DWORD cw = rs[D3DRS_COLORWRITEENABLE];
    // COLORWRITEENABLE bits 1, 2, 4 and 8 enable red, green, blue and alpha; the default 0xF
    // writes all four.
    setColorMask({(cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0});
    const GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                        : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                  : GL_FILL;
    if (sent_.polygonMode.update(fill)) f->glPolygonMode(GL_FRONT_AND_BACK, fill);
}

// Runs the raster part, then binds the program and sends every uniform; only light 0 and texture
// stage 0 are passed on.
void GlState::applyState(const DeviceState& s, bool depthBuffer, bool pretransformed) {
    applyRasterState(s, depthBuffer);
    const auto& rs = s.rs;
    const auto& v = s.viewport;

    if (sent_.program.update(program->programId())) program->bind();
    // glm multiplies column vectors from the right, so view * world here equals Direct3D's world *
    // view with row vectors.
    const glm::mat4 worldView = toGlm(s.view) * toGlm(s.world);
    setUniform(Uniform::uWorldView, worldView);
    setUniform(Uniform::uProj, toGlm(s.projection));
    // Normals use the inverse transpose of the upper 3x3 so non-uniform scaling keeps them
    // perpendicular to their surfaces.
    setUniform(Uniform::uNormalMatrix, glm::transpose(glm::inverse(glm::mat3(worldView))));
    setUniform(Uniform::uPretransformed, pretransformed);
    // Width and height are raised to 1 so the values sent are never 0.
    setUniform(Uniform::uViewport,
               glm::vec4(float(v.X), float(v.Y), float(std::max<DWORD>(v.Width, 1)),
                         float(std::max<DWORD>(v.Height, 1))));
    setUniform(Uniform::uHasColor, (s.fvf & D3DFVF_DIFFUSE) != 0);
    setUniform(Uniform::uHasNormal, (s.fvf & D3DFVF_NORMAL) != 0);
    setUniform(Uniform::uNormalize, rs[D3DRS_NORMALIZENORMALS] != 0);
    setUniform(Uniform::uLighting, rs[D3DRS_LIGHTING] != 0);
    const auto& light = s.lights[0];
    setUniform(Uniform::uLightOn, s.lightOn[0]);
    // The light's direction is brought into view space and negated so it points toward the light;
    // a zero vector stays zero rather than normalising to NaN.
    glm::vec3 dir = glm::mat3(toGlm(s.view)) *
                    glm::vec3(light.Direction.x, light.Direction.y, light.Direction.z);
    if (glm::length(dir) > 0) dir = -glm::normalize(dir);
    setUniform(Uniform::uLightDir, dir);
    setUniform(Uniform::uLightDiffuse, colorValue(light.Diffuse));
    setUniform(Uniform::uLightSpecular, colorValue(light.Specular));
    setUniform(Uniform::uLightAmbient, colorValue(light.Ambient));
    setUniform(Uniform::uMatDiffuse, colorValue(s.material.Diffuse));
    setUniform(Uniform::uMatAmbient, colorValue(s.material.Ambient));
    setUniform(Uniform::uMatSpecular, colorValue(s.material.Specular));
    setUniform(Uniform::uMatEmissive, colorValue(s.material.Emissive));
    setUniform(Uniform::uMatPower, s.material.Power);
    setUniform(Uniform::uAmbient, colorBits(rs[D3DRS_AMBIENT]));
    setUniform(Uniform::uColorVertex, rs[D3DRS_COLORVERTEX] != 0);
    setUniform(Uniform::uDiffuseSource, GLint(rs[D3DRS_DIFFUSEMATERIALSOURCE]));
    setUniform(Uniform::uAmbientSource, GLint(rs[D3DRS_AMBIENTMATERIALSOURCE]));
    setUniform(Uniform::uSpecularSource, GLint(rs[D3DRS_SPECULARMATERIALSOURCE]));
    setUniform(Uniform::uEmissiveSource, GLint(rs[D3DRS_EMISSIVEMATERIALSOURCE]));
    setUniform(Uniform::uSpecularEnable, rs[D3DRS_SPECULARENABLE] != 0);
    setUniform(Uniform::uLocalViewer, rs[D3DRS_LOCALVIEWER] != 0);

    const auto& t0 = s.tss[0];
    setUniform(Uniform::uColorOp, GLint(t0[D3DTSS_COLOROP]));
    setUniform(Uniform::uColorArg1, GLint(t0[D3DTSS_COLORARG1]));
    setUniform(Uniform::uColorArg2, GLint(t0[D3DTSS_COLORARG2]));
    setUniform(Uniform::uAlphaOp, GLint(t0[D3DTSS_ALPHAOP]));
    setUniform(Uniform::uAlphaArg1, GLint(t0[D3DTSS_ALPHAARG1]));
    setUniform(Uniform::uAlphaArg2, GLint(t0[D3DTSS_ALPHAARG2]));
    setUniform(Uniform::uTFactor, colorBits(rs[D3DRS_TEXTUREFACTOR]));
    setUniform(Uniform::uAlphaTest, rs[D3DRS_ALPHATESTENABLE] != 0);
    setUniform(Uniform::uAlphaFunc, GLint(rs[D3DRS_ALPHAFUNC]));
    // Only the low byte of D3DRS_ALPHAREF counts: 0x1FF is sent as 255.
    setUniform(Uniform::uAlphaRef, GLint(rs[D3DRS_ALPHAREF] & 0xFF));
    // Only table fog is passed on; it needs FOGENABLE and a FOGTABLEMODE other than D3DFOG_NONE,
    // otherwise 0 is sent.
    const bool fog = rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE;
    setUniform(Uniform::uFogMode, fog ? GLint(rs[D3DRS_FOGTABLEMODE]) : 0);
    // Table fog follows the eye's depth only under a projection whose w is that depth (a
    // perspective one); under any other, orthographic included, it follows the z buffer.
    const bool wFriendly = s.projection.m[2][3] != 0.0f && s.projection.m[3][3] == 0.0f;
    setUniform(Uniform::uFogZ, !wFriendly);
    setUniform(Uniform::uFogStart, bitsFloat(rs[D3DRS_FOGSTART]));
    setUniform(Uniform::uFogEnd, bitsFloat(rs[D3DRS_FOGEND]));
    setUniform(Uniform::uFogDensity, bitsFloat(rs[D3DRS_FOGDENSITY]));
    setUniform(Uniform::uFogColor, glm::vec3(colorBits(rs[D3DRS_FOGCOLOR])));
    applyTexture(s);
}

// Stage 0's texture and its sampler.
void GlState::applyTexture(const DeviceState& s) {
    // The sampler uniform always names unit 0; with no stage-0 texture the shader is only told so
    // and nothing is bound.
    Texture* tex = s.textures[0].get();
    setUniform(Uniform::uTexture, GLint(0));
    setUniform(Uniform::uHasTexture, tex != nullptr);
    if (!tex) return;
    upload(*tex);
    uploadTexture(*tex);
    const auto& t0 = s.tss[0];
    const DWORD minF = t0[D3DTSS_MINFILTER], magF = t0[D3DTSS_MAGFILTER],
                mipF = t0[D3DTSS_MIPFILTER];
    // D3DTEXF values rise from none through point and linear to anisotropic, so >= LINEAR treats
    // anisotropic as linear too.
    const bool minLinear = minF >= D3DTEXF_LINEAR;
    SamplerSettings wanted;
    wanted.minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    // Mipmapped minification applies only when the texture has more than one level and the mip
    // filter is not NONE; 5 levels with point min and linear mip give GL_NEAREST_MIPMAP_LINEAR.
    if (tex->GetLevelCount() > 1 && mipF == D3DTEXF_POINT)
        wanted.minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (tex->GetLevelCount() > 1 && mipF >= D3DTEXF_LINEAR)
        wanted.minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    wanted.magFilter = magF >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    wanted.wrapS = GLint(addressMode(t0[D3DTSS_ADDRESSU]));
    wanted.wrapT = GLint(addressMode(t0[D3DTSS_ADDRESSV]));
    wanted.lodBias = bitsFloat(t0[D3DTSS_MIPMAPLODBIAS]);
    const bool aniso = minF == D3DTEXF_ANISOTROPIC || magF == D3DTEXF_ANISOTROPIC;
    // The requested maximum is clamped to the driver's limit; without an anisotropic min or mag
    // filter it is 1.
    wanted.anisotropy =
        aniso ? std::clamp(float(t0[D3DTSS_MAXANISOTROPY]), 1.0f, maxAnisotropy) : 1.0f;
    // The sampler object belongs to this context alone: what it holds stays until changed.
    if (sent_.sampler.update(wanted)) {
        f->glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, wanted.minFilter);
        f->glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, wanted.magFilter);
        f->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wanted.wrapS);
        f->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wanted.wrapT);
        f->glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, wanted.lodBias);
        if (anisotropy) f->glSamplerParameterf(sampler, kMaxAnisotropy, wanted.anisotropy);
    }
    // The sampler stays bound to unit 0 across draws, overriding each texture's own parameters.
    if (sent_.samplerBound.update(true)) f->glBindSampler(0, sampler);
}

// Does nothing without a vertex buffer, with a zero stride, or when indexed without an index
// buffer; an index or vertex range running past its buffer's end skips the draw after state and
// data are already sent.
void GlState::draw(const DeviceState& s, bool depthBuffer, D3DPRIMITIVETYPE type, UINT first,
                   UINT vertexCount, bool indexed, UINT minIndex, UINT numVertices) {
    (void)minIndex;
    (void)numVertices;
    VertexBuffer* vb = s.stream.buffer.get();
    if (!vb || s.stream.stride == 0) return;
    if (indexed && !s.indices.buffer) return;
    bindBackBuffer();
    const bool pretransformed = (s.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    applyState(s, depthBuffer, pretransformed);
    if (sent_.vertexArray.update(vao)) f->glBindVertexArray(vao);
    // upload must precede uploadBuffer: it may reset the name to 0 and mark the buffer dirty so
    // uploadBuffer rebuilds it here.
    upload(*vb);
    uploadBuffer(*vb, GL_ARRAY_BUFFER, vb->bytes());
    setupAttributes(vb->glName_, s.fvf, s.stream.stride);
    if (indexed) {
        IndexBuffer& ib = *s.indices.buffer;
        upload(ib);
        uploadBuffer(ib, GL_ELEMENT_ARRAY_BUFFER, ib.bytes());
        const bool wide = ib.Format() == D3DFMT_INDEX32;
        const std::size_t unit = wide ? 4 : 2;
        // first and vertexCount count indices: first 6 with three 16-bit indices needs 18 bytes,
        // and the GL offset is first * unit bytes.
        if ((std::size_t(first) + vertexCount) * unit > ib.Length()) return;
        // baseVertex is added to every fetched index.
        f->glDrawElementsBaseVertex(
            primitiveMode(type), GLsizei(vertexCount), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(first * unit), GLint(s.indices.baseVertex));
    } else {
        // First 4 with 6 vertices of stride 32 needs 320 bytes.
        if ((std::size_t(first) + vertexCount) * s.stream.stride > vb->Length()) return;
        f->glDrawArrays(primitiveMode(type), GLint(first), GLsizei(vertexCount));
    }
    checkErrors("DrawPrimitive");
}

// Streams the caller's vertices into userVbo on every call; the store is sized exactly vertexCount
// * stride, so no range check is made. The attribute cache keyed on userVbo stays valid because
// pointers hold offsets into the buffer, not its data.
void GlState::drawUser(const DeviceState& s, bool depthBuffer, D3DPRIMITIVETYPE type,
                       UINT vertexCount, const void* vertices, UINT stride) {
    bindBackBuffer();
    const bool pretransformed = (s.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    applyState(s, depthBuffer, pretransformed);
    if (sent_.vertexArray.update(vao)) f->glBindVertexArray(vao);
    bindBuffer(GL_ARRAY_BUFFER, userVbo);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::size_t(vertexCount) * stride), vertices,
                    GL_STREAM_DRAW);
    setupAttributes(userVbo, s.fvf, stride);
    f->glDrawArrays(primitiveMode(type), 0, GLsizei(vertexCount));
    checkErrors("DrawPrimitiveUP");
}

// Copies the back buffer into the front one, resolving multisampling on the way; Qt's blit binds
// framebuffers behind the cache, so all cached state is dropped.
void GlState::present() {
    if (!makeCurrent()) return;
    QOpenGLFramebufferObject::blitFramebuffer(front.get(), back.get(), GL_COLOR_BUFFER_BIT,
                                              GL_NEAREST);
    sent_ = {};
    // The canvas reads the front texture from its own context right after this.
    f->glFinish();
    checkErrors("Present");
}

// Returns the back or front buffer as an image, or an empty one if the context cannot be made
// current. A multisampled back buffer is first resolved into a temporary single-sample buffer,
// since glReadPixels cannot read it directly; GL rows start at the bottom, hence mirrored().
QImage GlState::read(bool fromFront) {
    if (!makeCurrent()) return {};
    sent_ = {}; // a resolving framebuffer object binds what it needs
    QOpenGLFramebufferObject* source = fromFront ? front.get() : back.get();
    std::unique_ptr<QOpenGLFramebufferObject> resolved;
    if (!fromFront && samples > 0) {
        resolved = std::make_unique<QOpenGLFramebufferObject>(size, fboFormat(0));
        QOpenGLFramebufferObject::blitFramebuffer(resolved.get(), back.get(), GL_COLOR_BUFFER_BIT,
                                                  GL_NEAREST);
        source = resolved.get();
    }
    source->bind();
    QImage image(size, QImage::Format_RGBX8888);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // The back buffer is rebound and the cache told so, leaving the state draws expect.
    back->bind();
    sent_.backBufferBound.update(true);
    checkErrors("read-back");
    return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

// Copies the front texture into framebuffer in the caller's current context, which must share with
// this one; returns false when no context is current, there is no front buffer or the contexts do
// not share. Linear filtering is used only when the sizes differ.
bool GlState::blitFrontTo(GLuint framebuffer, QSize targetSize) {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current || !front || !QOpenGLContext::areSharing(current, context.get())) return false;
    // A framebuffer object is not shared between contexts: the one reading the front
    // texture is made in the current context for this copy.
    QOpenGLExtraFunctions* g = current->extraFunctions();
    GLuint reader = 0;
    g->glGenFramebuffers(1, &reader);
    g->glBindFramebuffer(GL_READ_FRAMEBUFFER, reader);
    g->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                              front->texture(), 0);
    g->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    g->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, targetSize.width(),
                         targetSize.height(), GL_COLOR_BUFFER_BIT,
                         size == targetSize ? GL_NEAREST : GL_LINEAR);
    // Binding both read and draw targets to framebuffer leaves the caller's framebuffer bound and
    // reader unbound before it is deleted.
    g->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g->glDeleteFramebuffers(1, &reader);
    return true;
}

} // namespace orvix::detail
