#pragma once

// sfCanvas: the viewport control. It owns the Direct3D-shaped objects and the device, keeps
// its settings in the host's property store, forwards the user's input as events, and
// offers the scene: camera and projection, daylight from a time and a latitude, sun, sky
// dome, fog, text and a frame counter.
//
// Hosts that want the fastest frames set Qt::AA_ShareOpenGLContexts before creating their
// application; otherwise frames reach the screen through system memory.

#include "orvix/Device.h"
#include "orvix/d3dx.h"
#include "orvix/datafiles.h"
#include "orvix/desktop.h"
#include "orvix/export.h"

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QMimeData;

namespace orvix {

// Fog mode of the viewport.
enum class eFog : short { None = 0, Linear = 1, Exponential = 2 };

// The host's store of persisted control properties.
class ORVIX_API PropertyBag {
public:
    virtual ~PropertyBag() = default;
    virtual QVariant ReadProperty(const QString& name, const QVariant& defaultValue) = 0;
    virtual void WriteProperty(const QString& name, const QVariant& value,
                               const QVariant& defaultValue) = 0;
};

// A property store kept in memory, for hosts without their own.
class ORVIX_API MemoryPropertyBag : public PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) override;
    void WriteProperty(const QString& name, const QVariant& value,
                       const QVariant& defaultValue) override;
    QVariantMap values;
};

class ORVIX_API sfCanvas : public QOpenGLWidget, private PresentTarget {
    Q_OBJECT
public:
    explicit sfCanvas(QWidget* parent = nullptr);
    ~sfCanvas() override;

    // ---- persisted properties ----
    void ReadProperties(PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // ---- properties ----
    // Host colours are 0x00BBGGRR; the clear colour (and fog colour) is 0x00RRGGBB.
    std::uint32_t BackColor() const { return backColor_; }
    void setBackColor(std::uint32_t hostColor);
    std::uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(std::uint32_t hostColor);
    D3DCOLOR clearColor() const { return clearColor_; }
    // Enabled and Font are the widget's own (setEnabled, setFont); changes are announced
    // through PropertyChanged like the others.
    bool Enabled() const { return isEnabled(); }
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on);
    short BorderStyle() const { return borderStyle_; }
    void setBorderStyle(short style);
    short OLEDropMode() const { return oleDropMode_; }
    void setOLEDropMode(short mode);
    bool Orthogonal() const { return orthogonal_; }
    void setOrthogonal(bool on);
    eFog fog() const { return fog_; }
    void setFog(eFog mode);
    std::int32_t Time() const { return time_; }
    void setTime(std::int32_t minutes);
    std::int32_t Latitude() const { return latitude_; }
    void setLatitude(std::int32_t degrees);
    QString skyTexture() const { return skyTexture_; }
    // With a device the image is loaded at once; a file that cannot be loaded is reported
    // and the sky keeps its previous image.
    HRESULT setSkyTexture(const QString& fileName);

    // Plain members: they take effect at the next device creation, initDefaults, scene or
    // screenshot.
    bool showFPS = false;
    bool tripleBuffer = false;
    bool AntiAlias = false;
    bool anisotropicFilter = false;
    bool sky = false;
    float fogFactor = 0.08f;
    // A folder followed by a file-name stem: screenshots are the stem plus three digits.
    QString screenshotLocation;
    bool screenshotSaveAsJpg = false;
    D3DX8 d3dx8;

    bool OK() const { return ok_; }
    bool isWindowed() const { return isWindowed_; }
    std::int32_t hwnd() const;
    const DirectX8& dx() const { return dx_; }
    const Direct3D& d3d() const { return *d3d_; }
    const std::shared_ptr<Device>& d3dd() const { return device_; }

    // ---- methods ----
    // Call once the control is visible: picks the vertex processing and brings the
    // windowed device up.
    void Startup();
    // Creates the device, or resets it when it comes back from full screen, needs a reset
    // or no longer fits the control. Returns OK.
    bool Windowed();
    // The control covers the screen at width x height (0: the desktop size, written back)
    // on a new device; models made on the old one must be loaded again. Returns OK.
    bool FullScreen(int& width, int& height);
    // Default states, material, light, fog, font, sky and sun; after every device creation.
    void initDefaults();
    // After a resize or once a lost device may be reset.
    void Reset();
    // Clears and begins a frame (with the sky when `sky` is set); false while the device
    // cannot draw.
    bool beginScene();
    // Frame counter when showFPS, then ends and presents the frame.
    void endScene();
    void Refresh();
    // The about box, modal. Ctrl+Alt+right-click on the control opens it too.
    void About();
    // The options dialog, modal: rendering switches and fog.
    void showOptions();
    // Saves the back buffer as screenshotLocation + the last three digits of the counter
    // "LastScreenshot" (settings of "Tamsel"), ".bmp", or ".jpg" with screenshotSaveAsJpg.
    // A prefix whose folder cannot be listed is replaced, and the user told so; a folder
    // that cannot be written gives way to the user's pictures folder. The counter moves on
    // only when a file was written.
    void saveImage();
    // Where the control and its windows show messages and start programs (the real desktop
    // unless a host or a test puts another in place).
    void setDesktop(std::shared_ptr<Desktop> desktop);
    void OLEDrag();

    // ---- scene ----
    void setCamera(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ, float upX,
                   float upY, float upZ);
    void setViewParams(float fovAngle, float minClip, float maxClip);
    void setLight(float r, float g, float b, float x, float y, float z);
    // Mode 0 off, 1 and 2 the device's exponential and squared-exponential table fog with
    // density factor / 10, 3 linear fog from 1 - factor to 1.
    void SetupPixelFog(int mode, float factor = 0.08f);
    void SetupPixelFog(eFog mode, float factor = 0.08f) { SetupPixelFog(int(mode), factor); }
    void showText(const QString& text, const RECT& rect, D3DCOLOR color = 0xFFFFCC00u);
    void fps();
    TexturePtr loadTex(const QString& fileName);

    // What the scene computed, for hosts and tests that look at it.
    QSize pixelSize() const { return pixelSize_; }
    D3DLIGHT8 light() const { return light_; }
    D3DCOLOR sunColor() const { return sunColor_; }
    QPointF sunPosition() const { return {sunX_, sunY_}; }
    float sunSize() const { return sunSize_; }
    D3DMATRIX projection() const { return projection_; }
    D3DMATRIX view() const { return view_; }
    int shownFps() const { return fpsShown_; }

signals:
    // Buttons: left 1, right 2, middle 4. Shift: Shift 1, Ctrl 2, Alt 4. x and y in pixels.
    void Click();
    void DblClick();
    void KeyDown(short KeyCode, short Shift);
    void KeyPress(short KeyAscii);
    void KeyUp(short KeyCode, short Shift);
    void MouseDown(short Button, short Shift, float x, float y);
    void MouseMove(short Button, short Shift, float x, float y);
    void MouseUp(short Button, short Shift, float x, float y);
    void Resize();
    void Paint();
    void OLEStartDrag(QMimeData* data, qint32* AllowedEffects);
    void OLECompleteDrag(qint32 Effect);
    void OLEDragDrop(const QMimeData* data, qint32* Effect, short Button, short Shift, float x,
                     float y);
    void OLEDragOver(const QMimeData* data, qint32* Effect, short Button, short Shift, float x,
                     float y, short State);
    void OLEGiveFeedback(qint32 Effect, bool* DefaultCursors);
    void OLESetData(QMimeData* data, short DataFormat);
    // A persisted property changed (the host saves its store when it sees this).
    void PropertyChanged(const QString& name);

protected:
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // PresentTarget
    QOpenGLContext* shareContext() const override;
    QSize windowPixelSize() const override;
    void framePresented(Device& device) override;

    void updateLostState();
    void watchTopLevel();
    void dropDeviceObjects();
    void rebuildProjection();
    void computeSun();
    D3DVECTOR sunDirection() const;
    void placeSun(const D3DVECTOR& direction);
    void colorSky(D3DCOLOR color);
    void buildSky();
    void recordSkyBlock();
    void drawSky();
    void restoreWindowed();
    D3DPRESENT_PARAMETERS windowedParameters() const;
    bool writeScreenshot(const QImage& surface, const QString& base) const;
    // Runs `show` (a modal window) with the full-screen mouse grab let go meanwhile.
    void withoutMouseGrab(const std::function<void()>& show);

    DirectX8 dx_;
    std::shared_ptr<Desktop> userDesktop_;
    std::shared_ptr<Direct3D> d3d_;
    std::shared_ptr<Device> device_;
    D3DDISPLAYMODE desktop_;
    D3DPRESENT_PARAMETERS params_;
    bool depthBuffer_ = false;
    DWORD vertexProcessing_ = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    bool multiSample_ = false;
    bool ok_ = false;
    bool isWindowed_ = false;
    QSize pixelSize_;

    std::uint32_t backColor_ = 0, foreColor_ = 0xFFFFFF;
    D3DCOLOR clearColor_ = 0;
    bool autoRedraw_ = false;
    short borderStyle_ = 0, oleDropMode_ = 0;
    bool orthogonal_ = false;
    eFog fog_ = eFog::None;
    std::int32_t time_ = 360, latitude_ = 50;
    QString skyTexture_;

    // Scene.
    float fov_ = 0.7853982f, nearClip_ = 1.0f, farClip_ = 1800.0f, cameraDistance_ = 1.0f;
    D3DMATRIX world_ = identityMatrix(), view_ = identityMatrix(), projection_ = identityMatrix();
    D3DMATERIAL8 material_, sunMaterial_;
    D3DLIGHT8 light_;
    D3DCOLOR sunColor_ = 0xFFFFFFFFu;
    float sunX_ = 0, sunY_ = 0, sunSize_ = 0;
    struct SkyVertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v;
    };
    struct SunVertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };
    std::array<SkyVertex, 26> skyVertices_{};
    std::array<SunVertex, 4> sunVertices_{};
    VertexBufferPtr skyVB_, sunVB_;
    IndexBufferPtr skyIB_;
    TexturePtr skyTex_, sunTex_;
    DWORD skyBlock_ = 0;
    std::unique_ptr<D3DXFont> font_;
    QElapsedTimer clock_;
    qint64 fpsSecondStart_ = 0;
    int fpsFrames_ = 0, fpsShown_ = 0;

    // Full screen: where the control lived before.
    struct Placement {
        QWidget* parent = nullptr;
        QRect geometry;
        Qt::WindowFlags flags;
        bool saved = false;
    } placement_;
    bool fullScreenShown_ = false;
    bool doubleClicked_ = false; // the left button's next release ends a double click
    bool deviceShown_ = false;   // the device has been visible since it was made
    QWidget* watchedWindow_ = nullptr;

    // Showing frames.
    QImage frontImage_;
};

} // namespace orvix
