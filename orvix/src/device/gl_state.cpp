#include "device/gl_state.h"

#include "device/pipeline_shaders.h"

#include <QGuiApplication>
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
glm::vec4 colorBits(D3DCOLOR c) {
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
            ((c >> 24) & 0xFF) / 255.0f};
}
// Same memory layout: row vectors in rows equal column vectors in columns.
glm::mat4 toGlm(const D3DMATRIX& m) {
    return glm::make_mat4(&m.m[0][0]);
}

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

QOpenGLFramebufferObjectFormat fboFormat(int samples) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setSamples(samples);
    return format;
}

} // namespace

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
    gl->lookUpUniforms();
    gl->f->glGenVertexArrays(1, &gl->vao);
    gl->f->glGenBuffers(1, &gl->userVbo);
    gl->f->glGenSamplers(1, &gl->sampler);
    gl->s3tc = gl->context->hasExtension("GL_EXT_texture_compression_s3tc");
    gl->anisotropy = gl->context->hasExtension("GL_EXT_texture_filter_anisotropic") ||
                     gl->context->hasExtension("GL_ARB_texture_filter_anisotropic");
    if (gl->anisotropy) gl->f->glGetFloatv(kMaxAnisotropyLimit, &gl->maxAnisotropy);
    if (!gl->resize(size, samples)) return nullptr;
    return gl;
}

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

bool GlState::resize(QSize newSize, int newSamples) {
    if (!makeCurrent()) return false;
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
    for (auto* fbo : {back.get(), front.get()}) {
        fbo->bind();
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    return true;
}

void GlState::collectGarbage() {
    if (!deadBuffers.empty()) f->glDeleteBuffers(GLsizei(deadBuffers.size()), deadBuffers.data());
    if (!deadTextures.empty())
        f->glDeleteTextures(GLsizei(deadTextures.size()), deadTextures.data());
    deadBuffers.clear();
    deadTextures.clear();
}

void GlState::bindBackBuffer() {
    makeCurrent();
    collectGarbage();
    back->bind();
}

void GlState::lookUpUniforms() {
    for (std::size_t i = 0; i < kUniformNames.size(); ++i)
        uniforms_[i] = program->uniformLocation(kUniformNames[i]);
}

void GlState::clear(const DeviceState& s, DWORD count, const D3DRECT* rects, DWORD flags,
                    D3DCOLOR color, float z, DWORD stencil, bool depthBuffer) {
    bindBackBuffer();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        const auto c = colorBits(color);
        f->glClearColor(c.r, c.g, c.b, 1.0f);
        f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && depthBuffer) {
        f->glClearDepth(z);
        f->glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && depthBuffer) {
        f->glClearStencil(GLint(stencil));
        f->glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!mask) return;
    f->glEnable(GL_SCISSOR_TEST);
    const int h = size.height();
    auto clearRect = [&](int x1, int y1, int x2, int y2) {
        const auto& v = s.viewport;
        x1 = std::max<int>(x1, int(v.X));
        y1 = std::max<int>(y1, int(v.Y));
        x2 = std::min<int>(x2, int(v.X + v.Width));
        y2 = std::min<int>(y2, int(v.Y + v.Height));
        if (x2 <= x1 || y2 <= y1) return;
        f->glScissor(x1, h - y2, x2 - x1, y2 - y1);
        f->glClear(mask);
    };
    if (count == 0 || !rects)
        clearRect(0, 0, size.width(), size.height());
    else
        for (DWORD i = 0; i < count; ++i)
            clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    f->glDisable(GL_SCISSOR_TEST);
}

void GlState::uploadBuffer(Resource& r, GLenum target, std::span<const std::byte> bytes) {
    if (!r.glName_) f->glGenBuffers(1, &r.glName_);
    f->glBindBuffer(target, r.glName_);
    if (r.dirty_) {
        f->glBufferData(target, GLsizeiptr(bytes.size()), bytes.data(), GL_STATIC_DRAW);
        r.dirty_ = false;
    }
}

void GlState::uploadTexture(Texture& t) {
    if (!t.glName_) f->glGenTextures(1, &t.glName_);
    f->glBindTexture(GL_TEXTURE_2D, t.glName_);
    if (!t.dirty_) return;
    t.dirty_ = false;
    const UINT levels = t.GetLevelCount();
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<unsigned char> rgba;
    for (UINT l = 0; l < levels; ++l) {
        const GLsizei w = GLsizei(t.levelWidth(l)), h = GLsizei(t.levelHeight(l));
        const auto bytes = t.levelBytes(l);
        switch (t.Format()) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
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

void GlState::setupAttributes(DWORD fvf, UINT stride, std::size_t base) {
    std::size_t offset = base;
    auto pointer = [&](GLuint index, GLint count, GLenum type, GLboolean norm) {
        f->glEnableVertexAttribArray(index);
        f->glVertexAttribPointer(index, count, type, norm, GLsizei(stride),
                                 reinterpret_cast<const void*>(offset));
    };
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
        pointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    if ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT)
        pointer(3, 2, GL_FLOAT, GL_FALSE);
    else
        context->functions()->glVertexAttrib4f(3, 0, 0, 0, 1);
}

void GlState::applyState(const DeviceState& s, bool depthBuffer, bool pretransformed) {
    const auto& rs = s.rs;
    // Viewport: Direct3D counts from the top, GL from the bottom.
    const auto& v = s.viewport;
    f->glViewport(GLint(v.X), size.height() - GLint(v.Y + v.Height), GLsizei(v.Width),
                  GLsizei(v.Height));
    f->glDepthRange(v.MinZ, v.MaxZ);

    if (depthBuffer && rs[D3DRS_ZENABLE]) {
        f->glEnable(GL_DEPTH_TEST);
        f->glDepthFunc(compareFunc(rs[D3DRS_ZFUNC]));
        f->glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        f->glDisable(GL_DEPTH_TEST);
    }
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        f->glEnable(GL_BLEND);
        f->glBlendFunc(blendFactor(rs[D3DRS_SRCBLEND]), blendFactor(rs[D3DRS_DESTBLEND]));
        f->glBlendEquation(blendEquation(rs[D3DRS_BLENDOP]));
    } else {
        f->glDisable(GL_BLEND);
    }
    // Direct3D names the faces it drops by their winding as seen on screen; that is GL's
    // winding in window coordinates too.
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
        f->glDisable(GL_CULL_FACE);
    } else {
        f->glEnable(GL_CULL_FACE);
        f->glFrontFace(GL_CCW);
        f->glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_BACK : GL_FRONT);
    }
    const DWORD cw = rs[D3DRS_COLORWRITEENABLE];
    f->glColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE,
                   cw & 4 ? GL_TRUE : GL_FALSE, cw & 8 ? GL_TRUE : GL_FALSE);
    f->glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                        : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                  : GL_FILL);

    program->bind();
    const glm::mat4 worldView = toGlm(s.view) * toGlm(s.world);
    f->glUniformMatrix4fv(loc(Uniform::uWorldView), 1, GL_FALSE, &worldView[0][0]);
    const glm::mat4 proj = toGlm(s.projection);
    f->glUniformMatrix4fv(loc(Uniform::uProj), 1, GL_FALSE, &proj[0][0]);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(worldView)));
    f->glUniformMatrix3fv(loc(Uniform::uNormalMatrix), 1, GL_FALSE, &normalMatrix[0][0]);
    f->glUniform1i(loc(Uniform::uPretransformed), pretransformed);
    f->glUniform4f(loc(Uniform::uViewport), float(v.X), float(v.Y),
                   float(std::max<DWORD>(v.Width, 1)), float(std::max<DWORD>(v.Height, 1)));
    f->glUniform1i(loc(Uniform::uHasColor), (s.fvf & D3DFVF_DIFFUSE) != 0);
    f->glUniform1i(loc(Uniform::uHasNormal), (s.fvf & D3DFVF_NORMAL) != 0);
    f->glUniform1i(loc(Uniform::uNormalize), rs[D3DRS_NORMALIZENORMALS] != 0);
    f->glUniform1i(loc(Uniform::uLighting), rs[D3DRS_LIGHTING] != 0);
    const auto& light = s.lights[0];
    f->glUniform1i(loc(Uniform::uLightOn), s.lightOn[0]);
    glm::vec3 dir = glm::mat3(toGlm(s.view)) *
                    glm::vec3(light.Direction.x, light.Direction.y, light.Direction.z);
    if (glm::length(dir) > 0) dir = -glm::normalize(dir);
    f->glUniform3f(loc(Uniform::uLightDir), dir.x, dir.y, dir.z);
    auto set4 = [&](Uniform name, glm::vec4 c) { f->glUniform4f(loc(name), c.r, c.g, c.b, c.a); };
    set4(Uniform::uLightDiffuse, colorValue(light.Diffuse));
    set4(Uniform::uLightSpecular, colorValue(light.Specular));
    set4(Uniform::uLightAmbient, colorValue(light.Ambient));
    set4(Uniform::uMatDiffuse, colorValue(s.material.Diffuse));
    set4(Uniform::uMatAmbient, colorValue(s.material.Ambient));
    set4(Uniform::uMatSpecular, colorValue(s.material.Specular));
    set4(Uniform::uMatEmissive, colorValue(s.material.Emissive));
    f->glUniform1f(loc(Uniform::uMatPower), s.material.Power);
    set4(Uniform::uAmbient, colorBits(rs[D3DRS_AMBIENT]));
    f->glUniform1i(loc(Uniform::uColorVertex), rs[D3DRS_COLORVERTEX] != 0);
    f->glUniform1i(loc(Uniform::uDiffuseSource), GLint(rs[D3DRS_DIFFUSEMATERIALSOURCE]));
    f->glUniform1i(loc(Uniform::uAmbientSource), GLint(rs[D3DRS_AMBIENTMATERIALSOURCE]));
    f->glUniform1i(loc(Uniform::uSpecularSource), GLint(rs[D3DRS_SPECULARMATERIALSOURCE]));
    f->glUniform1i(loc(Uniform::uEmissiveSource), GLint(rs[D3DRS_EMISSIVEMATERIALSOURCE]));
    f->glUniform1i(loc(Uniform::uSpecularEnable), rs[D3DRS_SPECULARENABLE] != 0);
    f->glUniform1i(loc(Uniform::uLocalViewer), rs[D3DRS_LOCALVIEWER] != 0);

    const auto& t0 = s.tss[0];
    f->glUniform1i(loc(Uniform::uColorOp), GLint(t0[D3DTSS_COLOROP]));
    f->glUniform1i(loc(Uniform::uColorArg1), GLint(t0[D3DTSS_COLORARG1]));
    f->glUniform1i(loc(Uniform::uColorArg2), GLint(t0[D3DTSS_COLORARG2]));
    f->glUniform1i(loc(Uniform::uAlphaOp), GLint(t0[D3DTSS_ALPHAOP]));
    f->glUniform1i(loc(Uniform::uAlphaArg1), GLint(t0[D3DTSS_ALPHAARG1]));
    f->glUniform1i(loc(Uniform::uAlphaArg2), GLint(t0[D3DTSS_ALPHAARG2]));
    set4(Uniform::uTFactor, colorBits(rs[D3DRS_TEXTUREFACTOR]));
    f->glUniform1i(loc(Uniform::uAlphaTest), rs[D3DRS_ALPHATESTENABLE] != 0);
    f->glUniform1i(loc(Uniform::uAlphaFunc), GLint(rs[D3DRS_ALPHAFUNC]));
    f->glUniform1i(loc(Uniform::uAlphaRef), GLint(rs[D3DRS_ALPHAREF] & 0xFF));
    const bool fog = rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE;
    f->glUniform1i(loc(Uniform::uFogMode), fog ? GLint(rs[D3DRS_FOGTABLEMODE]) : 0);
    // Table fog follows the eye's depth only under a projection whose w is that depth (a
    // perspective one); under any other, orthographic included, it follows the z buffer.
    const bool wFriendly = s.projection.m[2][3] != 0.0f && s.projection.m[3][3] == 0.0f;
    f->glUniform1i(loc(Uniform::uFogZ), !wFriendly);
    f->glUniform1f(loc(Uniform::uFogStart), bitsFloat(rs[D3DRS_FOGSTART]));
    f->glUniform1f(loc(Uniform::uFogEnd), bitsFloat(rs[D3DRS_FOGEND]));
    f->glUniform1f(loc(Uniform::uFogDensity), bitsFloat(rs[D3DRS_FOGDENSITY]));
    const auto fogColor = colorBits(rs[D3DRS_FOGCOLOR]);
    f->glUniform3f(loc(Uniform::uFogColor), fogColor.r, fogColor.g, fogColor.b);

    // Stage 0 texture and its sampler.
    Texture* tex = s.textures[0].get();
    f->glActiveTexture(GL_TEXTURE0);
    f->glUniform1i(loc(Uniform::uTexture), 0);
    f->glUniform1i(loc(Uniform::uHasTexture), tex != nullptr);
    if (tex) {
        upload(*tex);
        uploadTexture(*tex);
        const DWORD minF = t0[D3DTSS_MINFILTER], magF = t0[D3DTSS_MAGFILTER],
                    mipF = t0[D3DTSS_MIPFILTER];
        const bool minLinear = minF >= D3DTEXF_LINEAR;
        GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (tex->GetLevelCount() > 1 && mipF == D3DTEXF_POINT)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (tex->GetLevelCount() > 1 && mipF >= D3DTEXF_LINEAR)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        f->glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        f->glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                               magF >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        f->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(addressMode(t0[D3DTSS_ADDRESSU])));
        f->glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(addressMode(t0[D3DTSS_ADDRESSV])));
        f->glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bitsFloat(t0[D3DTSS_MIPMAPLODBIAS]));
        if (anisotropy) {
            const bool aniso = minF == D3DTEXF_ANISOTROPIC || magF == D3DTEXF_ANISOTROPIC;
            const float amount =
                aniso ? std::clamp(float(t0[D3DTSS_MAXANISOTROPY]), 1.0f, maxAnisotropy) : 1.0f;
            f->glSamplerParameterf(sampler, kMaxAnisotropy, amount);
        }
        f->glBindSampler(0, sampler);
    }
}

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
    f->glBindVertexArray(vao);
    upload(*vb);
    uploadBuffer(*vb, GL_ARRAY_BUFFER, vb->bytes());
    setupAttributes(s.fvf, s.stream.stride, 0);
    if (indexed) {
        IndexBuffer& ib = *s.indices.buffer;
        upload(ib);
        uploadBuffer(ib, GL_ELEMENT_ARRAY_BUFFER, ib.bytes());
        const bool wide = ib.Format() == D3DFMT_INDEX32;
        const std::size_t unit = wide ? 4 : 2;
        if ((std::size_t(first) + vertexCount) * unit > ib.Length()) return;
        f->glDrawElementsBaseVertex(
            primitiveMode(type), GLsizei(vertexCount), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(first * unit), GLint(s.indices.baseVertex));
    } else {
        if ((std::size_t(first) + vertexCount) * s.stream.stride > vb->Length()) return;
        f->glDrawArrays(primitiveMode(type), GLint(first), GLsizei(vertexCount));
    }
    f->glBindVertexArray(0);
}

void GlState::drawUser(const DeviceState& s, bool depthBuffer, D3DPRIMITIVETYPE type,
                       UINT vertexCount, const void* vertices, UINT stride) {
    bindBackBuffer();
    const bool pretransformed = (s.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    applyState(s, depthBuffer, pretransformed);
    f->glBindVertexArray(vao);
    f->glBindBuffer(GL_ARRAY_BUFFER, userVbo);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::size_t(vertexCount) * stride), vertices,
                    GL_STREAM_DRAW);
    setupAttributes(s.fvf, stride, 0);
    f->glDrawArrays(primitiveMode(type), 0, GLsizei(vertexCount));
    f->glBindVertexArray(0);
}

void GlState::present() {
    if (!makeCurrent()) return;
    QOpenGLFramebufferObject::blitFramebuffer(front.get(), back.get(), GL_COLOR_BUFFER_BIT,
                                              GL_NEAREST);
    // The canvas reads the front texture from its own context right after this.
    f->glFinish();
}

QImage GlState::read(bool fromFront) {
    if (!makeCurrent()) return {};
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
    back->bind();
    return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

} // namespace orvix::detail
