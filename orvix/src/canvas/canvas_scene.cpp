// The scene: camera, projection, daylight, sun, sky dome, fog, text and frame counter.
#include "orvix/sfCanvas.h"

#include <cmath>
#include <numbers>

namespace orvix {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr DWORD kSkyFvf = 0x142;
constexpr DWORD kSunFvf = 0x144;

D3DCOLOR deviceColor(float r, float g, float b, float a) {
    auto c = [](float v) { return unsigned(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return D3DCOLOR_ARGB(c(a), c(r), c(g), c(b));
}

} // namespace

void sfCanvas::setCamera(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ,
                         float upX, float upY, float upZ) {
    // The view matrix is the eye at eye, looking at at, with up as up.
    view_ = D3DXMatrixLookAtLH({eyeX, eyeY, eyeZ}, {atX, atY, atZ}, {upX, upY, upZ});
    const float dx = eyeX - atX, dy = eyeY - atY, dz = eyeZ - atZ;
    // The eye's distance from the target sizes the orthographic view, which is why that projection
    // is rebuilt here.
    cameraDistance_ = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (device_) device_->SetTransform(D3DTS_VIEW, view_);
    computeSun();
    if (orthogonal_) rebuildProjection();
}

void sfCanvas::setViewParams(float fovAngle, float minClip, float maxClip) {
    fov_ = fovAngle;
    nearClip_ = minClip;
    farClip_ = maxClip;
    // Perspective and orthographic projections both use the new angle and clip planes.
    rebuildProjection();
}

void sfCanvas::rebuildProjection() {
    // A control of no size yet still gets a usable matrix.
    const float w = float(std::max(1, pixelSize_.width()));
    const float h = float(std::max(1, pixelSize_.height()));
    if (orthogonal_) {
        // The view height is what the field of view covers at the target's distance: 90 degrees at
        // distance 10 gives 20, and an 800 by 600 control then gets a width of about 26.67.
        const float viewHeight = 2.0f * std::tan(fov_ / 2.0f) * cameraDistance_;
        projection_ = D3DXMatrixOrthoLH(w * viewHeight / h, viewHeight, nearClip_, farClip_);
    } else {
        projection_ = D3DXMatrixPerspectiveFovLH(fov_, h / w, nearClip_, farClip_);
    }
    if (device_) device_->SetTransform(D3DTS_PROJECTION, projection_);
}

void sfCanvas::setLight(float r, float g, float b, float x, float y, float z) {
    light_.Type = D3DLIGHT_DIRECTIONAL;
    light_.Diffuse = {r, g, b, 1.0f};
    // Specular light takes the same color as the diffuse light.
    light_.Specular = light_.Diffuse;
    light_.Direction = {x, y, z};
    if (device_) device_->SetLight(0, light_);
}

D3DVECTOR sfCanvas::sunDirection() const {
    // The day angle is 0 at 360, half pi at 720 and pi at 1080; latitude 45 gives a tilt of minus
    // a quarter pi.
    const float dayAngle = float(time_ - 360) / 720.0f * kPi;
    const float tilt = -float(latitude_) / 180.0f * kPi;
    return D3DXVec3TransformCoord({-1, 0, 0},
                                  D3DXMatrixRotationZ(dayAngle) * D3DXMatrixRotationX(tilt));
}

void sfCanvas::computeSun() {
    if (!device_) return;
    // Outside 360 to 1080 it is night: a dim blue light shines straight down, the sky takes the
    // same color and the sun is not moved.
    if (time_ < 360 || time_ > 1080) {
        setLight(0, 0, 0.2f, 0, -1, 0);
        colorSky(deviceColor(0, 0, 0.2f, 1));
        return;
    }
    const D3DVECTOR direction = sunDirection();
    float r = 1, g = 1, b = 1;
    // In the first and last hour of daylight d runs from 0 to 1, from orange (0.9, 0.5, 0.05) to
    // white; at 390, d is 0.5 and gives (0.95, 0.75, 0.525).
    if (time_ < 420 || time_ >= 1021) {
        const float d = time_ < 420 ? float(time_ - 360) / 60.0f : float(1080 - time_) / 60.0f;
        r = d / 10.0f + 0.9f;
        g = d / 2.0f + 0.5f;
        b = d * 0.95f + 0.05f;
    }
    setLight(r, g, b, direction.x, direction.y, direction.z);
    sunColor_ = deviceColor(r, g, b, 1);
    placeSun(direction);
    // The sky is tinted with the sun's color, so it reddens at dusk as well.
    colorSky(sunColor_);
}

void sfCanvas::placeSun(const D3DVECTOR& direction) {
    // The sun sits where the light comes from, far away; behind the camera it is off screen
    // (the perspective divide would otherwise mirror it into view).
    const D3DVECTOR far{-direction.x * 3000.0f, -direction.y * 3000.0f, -direction.z * 3000.0f};
    const D3DMATRIX viewProjection = view_ * projection_;
    // The clip-space w is the dot of the point with the fourth column; a point behind the camera
    // gets a w of zero or less.
    const float w = far.x * viewProjection.m[0][3] + far.y * viewProjection.m[1][3] +
                    far.z * viewProjection.m[2][3] + viewProjection.m[3][3];
    if (w > 0.0f) {
        const D3DVECTOR p = D3DXVec3TransformCoord(far, viewProjection);
        // Device coordinates from -1 to 1 map to pixels with y flipped: (0, 0) lands in the middle
        // of the control.
        sunX_ = (p.x + 1.0f) * float(pixelSize_.width()) / 2.0f;
        sunY_ = (1.0f - p.y) * float(pixelSize_.height()) / 2.0f;
    } else {
        // A position this far off makes drawSky's on-screen test fail, so the sun is not drawn.
        sunX_ = sunY_ = -1.0e6f;
    }
    const float s = sunSize_;
    // The quad spans s pixels right and down from the sun's position, in triangle strip order,
    // each corner with its own texture coordinates.
    const float corners[4][4] = {{sunX_, sunY_ + s, 0, 0},
                                 {sunX_, sunY_, 1, 0},
                                 {sunX_ + s, sunY_ + s, 0, 1},
                                 {sunX_ + s, sunY_, 1, 1}};
    for (int i = 0; i < 4; ++i)
        sunVertices_[i] = {corners[i][0], corners[i][1], 1.0f,         1.0f,
                           sunColor_,     corners[i][2], corners[i][3]};
    // Without a vertex buffer only the array is updated; buildSky uploads it when it makes the
    // buffer.
    if (sunVB_) sunVB_->SetData(0, sizeof sunVertices_, sunVertices_.data());
}

void sfCanvas::colorSky(D3DCOLOR color) {
    for (auto& v : skyVertices_)
        v.color = color;
    // Every sky vertex takes the one color, and the buffer, when there is one, is reloaded whole.
    if (skyVB_) skyVB_->SetData(0, sizeof skyVertices_, skyVertices_.data());
}

void sfCanvas::initDefaults() {
    if (!device_) return;
    Device& d = *device_;
    // The material starts from zeros so that emission and every other unset member is black.
    material_ = {};
    material_.Diffuse = material_.Ambient = material_.Specular = {1, 1, 1, 1};
    material_.Power = 32;

    d.SetTransform(D3DTS_WORLD, world_);
    rebuildProjection();
    d.SetTransform(D3DTS_VIEW, view_);

    d.SetRenderState(D3DRS_DITHERENABLE, 0);
    d.SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, 80, 80, 80));
    d.SetRenderState(D3DRS_SPECULARENABLE, 0);
    d.SetRenderState(D3DRS_CLIPPING, 1);
    d.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    d.SetRenderState(D3DRS_ZENABLE, 1);

    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);

    D3DCAPS8 caps;
    d.GetDeviceCaps(caps);
    // Anisotropic filtering is used only when asked for and the device can do it, each of min and
    // mag on its own; otherwise both are linear.
    if (anisotropicFilter && (caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY)) {
        if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC)
            d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
        if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC)
            d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
        d.SetTextureStageState(0, D3DTSS_MAXANISOTROPY, caps.MaxAnisotropy);
    } else {
        d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }

    // The flag is cleared first, so it is true only while both the hardware and the AntiAlias
    // setting allow two samples.
    multiSample_ = false;
    if (d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, params_.BackBufferFormat, false,
                                         D3DMULTISAMPLE_2_SAMPLES) == D3D_OK &&
        AntiAlias) {
        d.SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
        multiSample_ = true;
    }
    if (caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS)
        d.SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, floatBits(-1.5f));

    d.SetRenderState(D3DRS_COLORVERTEX, 1);
    d.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    if (caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) {
        // With alpha testing, texels with an alpha below 16 are not drawn at all.
        d.SetRenderState(D3DRS_ALPHAREF, 16);
        d.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        d.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }

    d.SetMaterial(material_);
    d.LightEnable(0, true);
    d.SetRenderState(D3DRS_LIGHTING, 1);
    // The local viewer is off in the orthographic view, where the camera has no single position.
    d.SetRenderState(D3DRS_LOCALVIEWER, orthogonal_ ? 0 : 1);

    SetupPixelFog(int(fog_), fogFactor);
    // The font is made for the new device.
    font_ = std::make_unique<D3DXFont>(device_, font());
    buildSky();
    // computeSun colors the sky and places the sun into buffers that buildSky made, so it has to
    // come after.
    computeSun();
}

void sfCanvas::buildSky() {
    Device& d = *device_;
    // The sun quad's side is a third of the control's height.
    sunSize_ = float(pixelSize_.height()) / 3.0f;
    sunMaterial_ = {};
    sunMaterial_.Emissive = {30, 30, 30, 10};

    for (int i = 0; i <= 12; ++i)
        for (int j = 1; j <= 2; ++j) {
            const float a = -2.0f * kPi * float(i) / 12.0f;
            skyVertices_[std::size_t(2 * i + j - 1)] = {
                700.0f * float(j) * std::sin(a),      350.0f * float(2 - j) - 50.0f,
                700.0f * float(j) * std::cos(a),      0xFFFFFFFFu,
                float(j) * std::sin(a) / 4.0f + 0.5f, float(j) * std::cos(a) / 4.0f + 0.5f};
        }
    // Failures from here on leave the sky without that part: it is decoration.
    skyVB_.reset();
    skyIB_.reset();
    sunVB_.reset();
    if (SUCCEEDED(d.CreateVertexBuffer(sizeof skyVertices_, D3DUSAGE_WRITEONLY, kSkyFvf,
                                       D3DPOOL_MANAGED, skyVB_)))
        skyVB_->SetData(0, sizeof skyVertices_, skyVertices_.data());
    std::uint16_t ring[12];
    for (int i = 0; i < 12; ++i)
        ring[i] = std::uint16_t(2 * i);
    if (SUCCEEDED(d.CreateIndexBuffer(sizeof ring, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_MANAGED, skyIB_)))
        skyIB_->SetData(0, sizeof ring, ring);
    skyTex_.reset();
    sunTex_.reset();
    D3DXCreateTextureFromFile(d, skyTexture_, skyTex_);
    D3DXCreateTextureFromFile(d, dataFilePath(QStringLiteral("sun.dds")), sunTex_);
    if (SUCCEEDED(d.CreateVertexBuffer(sizeof sunVertices_, 0, kSunFvf, D3DPOOL_MANAGED, sunVB_)))
        sunVB_->SetData(0, sizeof sunVertices_, sunVertices_.data());
    // The state block holds the new buffers and texture, so it is recorded again after each
    // rebuild.
    recordSkyBlock();
}

void sfCanvas::recordSkyBlock() {
    Device& d = *device_;
    // The old block is deleted first; if recording fails skyBlock_ stays 0 and drawSky skips the
    // sky.
    if (skyBlock_) d.DeleteStateBlock(skyBlock_);
    skyBlock_ = 0;
    if (FAILED(d.BeginStateBlock())) return;
    d.SetTransform(D3DTS_WORLD, identityMatrix());
    d.SetTexture(0, skyTex_);
    d.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d.SetRenderState(D3DRS_ZENABLE, 0);
    d.SetRenderState(D3DRS_SPECULARENABLE, 0);
    d.SetRenderState(D3DRS_FOGENABLE, 0);
    d.SetRenderState(D3DRS_LIGHTING, 0);
    d.SetVertexShader(kSkyFvf);
    d.SetStreamSource(0, skyVB_, sizeof(SkyVertex));
    d.SetIndices(skyIB_, 0);
    d.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d.EndStateBlock(skyBlock_);
}

HRESULT sfCanvas::setSkyTexture(const QString& fileName) {
    skyTexture_ = fileName;
    // Without a device or sky the name is only kept, and buildSky loads it later.
    if (!device_ || !skyVB_) return D3D_OK;
    TexturePtr loaded;
    const HRESULT hr = D3DXCreateTextureFromFile(*device_, fileName, loaded);
    // A file that fails to load keeps the old texture, but its error is still returned.
    if (SUCCEEDED(hr)) skyTex_ = loaded;
    // The block is recorded again because it holds the texture that was current when it was
    // recorded.
    recordSkyBlock();
    return hr;
}

void sfCanvas::drawSky() {
    Device& d = *device_;
    if (!skyBlock_ || !skyVB_ || !skyIB_) return;
    d.ApplyStateBlock(skyBlock_);
    // A fan of 12 indices makes 10 triangles over the top; the strip over all 26 vertices makes 24
    // triangles between the rings.
    d.DrawIndexedPrimitive(D3DPT_TRIANGLEFAN, 0, 24, 0, 10);
    d.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 24);
    const float w = float(pixelSize_.width()), h = float(pixelSize_.height());
    // The sun is drawn only in daytime, and only when some part of its quad falls inside the
    // control.
    if (time_ > 360 && time_ < 1080 && sunX_ > -sunSize_ && sunX_ < w && sunY_ > -sunSize_ &&
        sunY_ < h && sunVB_) {
        d.SetTexture(0, sunTex_);
        d.SetVertexShader(kSunFvf);
        d.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        // An alpha reference of 1 keeps all but fully clear texels of the sun; showText sets 16
        // again before drawing text.
        d.SetRenderState(D3DRS_ALPHAREF, 1);
        d.SetMaterial(sunMaterial_);
        d.SetStreamSource(0, sunVB_, sizeof(SunVertex));
        d.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        // The scene's material comes back after the sun's own.
        d.SetMaterial(material_);
    }
    d.SetRenderState(D3DRS_LIGHTING, 1);
    d.SetRenderState(D3DRS_ZENABLE, 1);
    // The state block turned fog off; it comes back on only when a fog mode is set.
    if (fog_ != eFog::None) d.SetRenderState(D3DRS_FOGENABLE, 1);
}

void sfCanvas::SetupPixelFog(int mode, float factor) {
    if (!device_) return;
    Device& d = *device_;
    if (mode == 0) {
        d.SetRenderState(D3DRS_FOGENABLE, 0);
        return;
    }
    d.SetRenderState(D3DRS_FOGENABLE, 1);
    // Fog takes the clear color, so far objects fade into the background.
    d.SetRenderState(D3DRS_FOGCOLOR, clearColor_);
    if (mode == int(D3DFOG_LINEAR)) {
        d.SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        // A factor of 0.08 starts linear fog at 0.92 and ends it at 1.
        d.SetRenderState(D3DRS_FOGSTART, floatBits(1.0f - factor));
        d.SetRenderState(D3DRS_FOGEND, floatBits(1.0f));
    } else {
        d.SetRenderState(D3DRS_FOGTABLEMODE, DWORD(mode));
        // Exponential modes take a tenth of the factor as density: 0.08 gives 0.008.
        d.SetRenderState(D3DRS_FOGDENSITY, floatBits(factor / 10.0f));
    }
}

void sfCanvas::showText(const QString& text, const RECT& rect, D3DCOLOR color) {
    if (!font_ || !device_) return;
    // drawSky may have left the alpha reference at 1.
    device_->SetRenderState(D3DRS_ALPHAREF, 16);
    font_->DrawText(text, rect, 0, color);
}

void sfCanvas::fps() {
    if (!clock_.isValid()) clock_.start();
    const qint64 now = clock_.elapsed();
    // Once more than 999 ms have passed since the count began, the frames counted become the
    // number shown; at 60 frames a second, 60 is shown through the next second.
    if (now - fpsSecondStart_ > 999) {
        fpsShown_ = fpsFrames_;
        fpsFrames_ = 0;
        fpsSecondStart_ = now;
    }
    ++fpsFrames_;
    // The count is drawn in a 50 by 20 pixel box in the top left corner.
    if (showFPS) showText(QString::number(fpsShown_), RECT{0, 0, 50, 20}, 0xFFFFCC00u);
}

TexturePtr sfCanvas::loadTex(const QString& fileName) {
    TexturePtr texture;
    // Without a device no load is tried and the pointer comes back empty.
    if (device_) D3DXCreateTextureFromFile(*device_, fileName, texture);
    return texture;
}

} // namespace orvix
