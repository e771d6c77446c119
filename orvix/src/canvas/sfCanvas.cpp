// The control's objects, its persisted properties and the life of its device.
#include "orvix/sfCanvas.h"

#include "orvix/frmAbout.h"
#include "orvix/frmOptions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QScreen>

namespace orvix {

// ---- property store -------------------------------------------------------------------

QVariant MemoryPropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) {
    // A name that was never written gives the default, and the default is not stored.
    return values.value(name, defaultValue);
}

// The third argument, the default, is ignored, so every property is stored even when it equals its
// default; writing a name again replaces its earlier value.
void MemoryPropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant&) {
    values.insert(name, value);
}

namespace {
// Swaps the low and high bytes of a 24-bit host colour, keeps the middle byte, and leaves alpha 0:
// 0x00FF8040 gives 0x4080FF.
D3DCOLOR hostToDevice(std::uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// The host's low byte is red and bits 16 to 23 are blue, so 0x0000FF gives QColor(255, 0, 0);
// hostToDevice moves that same red byte up to bits 16 to 23.
QColor hostToQColor(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

// ---- construction ---------------------------------------------------------------------

sfCanvas::sfCanvas(QWidget* parent)
    : QOpenGLWidget(parent), userDesktop_(std::make_shared<SystemDesktop>()),
      d3d_(dx_.Direct3DCreate()) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The same defaults as ReadProperties and WriteProperties use for skyTexture and
    // screenshotLocation.
    skyTexture_ = dataFilePath(QStringLiteral("sky.jpg"));
    screenshotLocation = libraryFolder() + QStringLiteral("/VUROZ");
    // The desktop mode is read once here; its Format is used for every back buffer, and its sides
    // for a full screen asked at width 0.
    d3d_->GetAdapterDisplayMode(0, desktop_);
    // True only when the HAL accepts a 16-bit depth stencil at the desktop format; both windowed
    // and full-screen parameters ask for an automatic depth buffer only then.
    depthBuffer_ =
        d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop_.Format, D3DUSAGE_DEPTHSTENCIL,
                                D3DRTYPE_SURFACE, D3DFMT_D16) == D3D_OK;
    light_.Type = D3DLIGHT_DIRECTIONAL;
    // Kept in device pixels: a 400 x 300 control at ratio 1.5 gives 600 x 450.
    pixelSize_ = size() * devicePixelRatio();
}

sfCanvas::~sfCanvas() {
    // Runs first, while device_ is still set, since the state block is deleted through the device.
    dropDeviceObjects();
    skyVB_.reset();
    sunVB_.reset();
    skyIB_.reset();
    skyTex_.reset();
    sunTex_.reset();
    // Models may keep the device alive after the control is gone.
    if (device_) device_->forgetTarget();
    device_.reset();
}

// The native window id, cut to 32 bits.
std::int32_t sfCanvas::hwnd() const {
    return std::int32_t(effectiveWinId());
}

void sfCanvas::ReadProperties(PropertyBag& bag) {
    // The stored Font defaults to the parent's font, or the application's when there is no parent.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    // Most values go through their setters, so palette, margins, drop acceptance and
    // PropertyChanged follow as for a host's change.
    setBackColor(bag.ReadProperty(QStringLiteral("BackColor"), 0u).toUInt());
    setForeColor(bag.ReadProperty(QStringLiteral("ForeColor"), 0xFFFFFFu).toUInt());
    setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    setAutoRedraw(bag.ReadProperty(QStringLiteral("AutoRedraw"), false).toBool());
    QFont font = ambient;
    const QVariant storedFont = bag.ReadProperty(QStringLiteral("Font"), ambient.toString());
    // A stored string QFont cannot parse gives the ambient font rather than a half-read one.
    if (!font.fromString(storedFont.toString())) font = ambient;
    setFont(font);
    setBorderStyle(short(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt()));
    setOLEDropMode(short(bag.ReadProperty(QStringLiteral("OLEDropMode"), 0).toInt()));
    anisotropicFilter = bag.ReadProperty(QStringLiteral("anisotropicFilter"), false).toBool();
    AntiAlias = bag.ReadProperty(QStringLiteral("AntiAlias"), false).toBool();
    showFPS = bag.ReadProperty(QStringLiteral("showFPS"), false).toBool();
    tripleBuffer = bag.ReadProperty(QStringLiteral("tripleBuffer"), false).toBool();
    // The stored value is clamped to 0..2, so a stored 5 becomes 2 and a stored -1 becomes 0.
    fog_ = eFog(std::clamp(bag.ReadProperty(QStringLiteral("fog"), 0).toInt(), 0, 2));
    orthogonal_ = bag.ReadProperty(QStringLiteral("Orthogonal"), false).toBool();
    fogFactor = bag.ReadProperty(QStringLiteral("fogFactor"), 0.08).toFloat();
    setSkyTexture(
        bag.ReadProperty(QStringLiteral("skyTexture"), dataFilePath(QStringLiteral("sky.jpg")))
            .toString());
    screenshotLocation = bag.ReadProperty(QStringLiteral("screenshotLocation"),
                                          libraryFolder() + QStringLiteral("/VUROZ"))
                             .toString();
    screenshotSaveAsJpg = bag.ReadProperty(QStringLiteral("screenshotSaveAsJpg"), false).toBool();
    // setTime and setLatitude return early for an unchanged value, so computeSun runs only when
    // the bag holds a value different from the current one.
    setTime(bag.ReadProperty(QStringLiteral("Time"), 360).toInt());
    setLatitude(bag.ReadProperty(QStringLiteral("Latitude"), 50).toInt());
    clearColor_ = hostToDevice(backColor_);
}

// Writes the same names with the same defaults that ReadProperties reads.
void sfCanvas::WriteProperties(PropertyBag& bag) const {
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, 0u);
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_, 0xFFFFFFu);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("AutoRedraw"), autoRedraw_, false);
    // Stored as QFont::toString, which ReadProperties parses back with fromString.
    bag.WriteProperty(QStringLiteral("Font"), font().toString(), ambient.toString());
    bag.WriteProperty(QStringLiteral("BorderStyle"), borderStyle_, 0);
    bag.WriteProperty(QStringLiteral("OLEDropMode"), oleDropMode_, 0);
    bag.WriteProperty(QStringLiteral("anisotropicFilter"), anisotropicFilter, false);
    bag.WriteProperty(QStringLiteral("AntiAlias"), AntiAlias, false);
    bag.WriteProperty(QStringLiteral("showFPS"), showFPS, false);
    bag.WriteProperty(QStringLiteral("tripleBuffer"), tripleBuffer, false);
    bag.WriteProperty(QStringLiteral("fog"), int(fog_), 0);
    bag.WriteProperty(QStringLiteral("Orthogonal"), orthogonal_, false);
    // fogFactor is a float but is stored as a double and read back with toFloat.
    bag.WriteProperty(QStringLiteral("fogFactor"), double(fogFactor), 0.08);
    bag.WriteProperty(QStringLiteral("skyTexture"), skyTexture_,
                      dataFilePath(QStringLiteral("sky.jpg")));
    bag.WriteProperty(QStringLiteral("screenshotLocation"), screenshotLocation,
                      libraryFolder() + QStringLiteral("/VUROZ"));
    bag.WriteProperty(QStringLiteral("screenshotSaveAsJpg"), screenshotSaveAsJpg, false);
    bag.WriteProperty(QStringLiteral("Time"), time_, 360);
    bag.WriteProperty(QStringLiteral("Latitude"), latitude_, 50);
}

// ---- properties -----------------------------------------------------------------------

void sfCanvas::setBackColor(std::uint32_t hostColor) {
    // Bits above 24 are dropped; clearColor_ is the colour beginScene clears to.
    backColor_ = hostColor & 0xFFFFFFu;
    clearColor_ = hostToDevice(backColor_);
    QPalette p = palette();
    p.setColor(QPalette::Window, hostToQColor(backColor_));
    setPalette(p);
    // The clear colour is also the fog colour.
    if (device_ && fog_ != eFog::None) SetupPixelFog(int(fog_), fogFactor);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void sfCanvas::setForeColor(std::uint32_t hostColor) {
    foreColor_ = hostColor & 0xFFFFFFu;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, hostToQColor(foreColor_));
    setPalette(p);
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void sfCanvas::setAutoRedraw(bool on) {
    autoRedraw_ = on;
    emit PropertyChanged(QStringLiteral("AutoRedraw"));
}

void sfCanvas::setBorderStyle(short style) {
    borderStyle_ = style;
    // Any non-zero style gives a 1-pixel margin on every side.
    setContentsMargins(style ? 1 : 0, style ? 1 : 0, style ? 1 : 0, style ? 1 : 0);
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

void sfCanvas::setOLEDropMode(short mode) {
    oleDropMode_ = mode;
    // Drops are accepted only in mode 1.
    setAcceptDrops(mode == 1);
    emit PropertyChanged(QStringLiteral("OLEDropMode"));
}

void sfCanvas::setOrthogonal(bool on) {
    orthogonal_ = on;
    rebuildProjection();
    // The state is set only when a device already exists.
    if (device_) device_->SetRenderState(D3DRS_LOCALVIEWER, on ? 0 : 1);
    emit PropertyChanged(QStringLiteral("Orthogonal"));
}

void sfCanvas::setFog(eFog mode) {
    // Fog is rebuilt only when the mode really changes and a device exists; the signal is sent
    // either way.
    const bool changed = mode != fog_;
    fog_ = mode;
    if (changed && device_) SetupPixelFog(int(fog_), fogFactor);
    emit PropertyChanged(QStringLiteral("fog"));
}

void sfCanvas::setTime(std::int32_t minutes) {
    // Unchanged values return at once; neither Time nor Latitude sends PropertyChanged.
    if (minutes == time_) return;
    time_ = minutes;
    computeSun();
}

void sfCanvas::setLatitude(std::int32_t degrees) {
    if (degrees == latitude_) return;
    latitude_ = degrees;
    computeSun();
}

void sfCanvas::changeEvent(QEvent* event) {
    // Enabled and Font change through QWidget, so setEnabled and setFont in ReadProperties report
    // through here.
    if (event->type() == QEvent::EnabledChange) emit PropertyChanged(QStringLiteral("Enabled"));
    if (event->type() == QEvent::FontChange) emit PropertyChanged(QStringLiteral("Font"));
    QOpenGLWidget::changeEvent(event);
}

// ---- device life ----------------------------------------------------------------------

void sfCanvas::dropDeviceObjects() {
    // Releases the device-bound font and sky state block before any Reset, new device or
    // destruction; skyBlock_ 0 means none is held.
    font_.reset();
    if (skyBlock_ && device_) device_->DeleteStateBlock(skyBlock_);
    skyBlock_ = 0;
}

D3DPRESENT_PARAMETERS sfCanvas::windowedParameters() const {
    D3DPRESENT_PARAMETERS p;
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    p.BackBufferFormat = desktop_.Format;
    p.BackBufferCount = 1;
    // Multisampling only when both multiSample_ and AntiAlias are set; one back buffer, and depth
    // only when depthBuffer_ allows it.
    p.MultiSampleType = multiSample_ && AntiAlias ? D3DMULTISAMPLE_2_SAMPLES : D3DMULTISAMPLE_NONE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = true;
    p.EnableAutoDepthStencil = depthBuffer_;
    p.AutoDepthStencilFormat = depthBuffer_ ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    return p;
}

void sfCanvas::Startup() {
    D3DCAPS8 caps;
    d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps);
    // Hardware vertex processing when the adapter offers transform and lighting, as a pure device
    // when it can be; otherwise software. Windowed below still creates with software processing,
    // and only FullScreen uses this choice.
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
        vertexProcessing_ = D3DCREATE_HARDWARE_VERTEXPROCESSING |
                            (caps.DevCaps & D3DDEVCAPS_PUREDEVICE ? D3DCREATE_PUREDEVICE : 0);
    else
        vertexProcessing_ = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    Windowed();
    light_.Type = D3DLIGHT_DIRECTIONAL;
    light_.Position = {1, 1, 1};
    light_.Range = 1;
    // The clock restarts and the current FPS second is set to start at 0.
    clock_.start();
    fpsSecondStart_ = 0;
}

bool sfCanvas::Windowed() {
    dropDeviceObjects();
    releaseMouse();
    ok_ = false;
    // Taken before restoreWindowed, because leaving full screen is what needs the existing device
    // reset rather than a new one.
    const bool wasFullScreen = device_ && !isWindowed_;
    if (fullScreenShown_) restoreWindowed();
    params_ = windowedParameters();
    // Device pixels of the control as it now is, used for the viewport below.
    pixelSize_ = size() * devicePixelRatio();
    if (!device_) {
        deviceShown_ = false;
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, this, D3DCREATE_SOFTWARE_VERTEXPROCESSING, params_,
                           device_);
    } else if (wasFullScreen) {
        device_->Reset(params_);
    } else {
        // Windowed drawing for the window as it is now: a device that lost its frames while
        // the window was away, or whose back buffer no longer fits the control, is reset
        // here, so hosts that never call Reset still draw after a minimise or a resize.
        const HRESULT coop = device_->TestCooperativeLevel();
        // A zero-size control is compared as 1 x 1.
        const QSize wanted = pixelSize_.expandedTo(QSize(1, 1));
        if (coop == D3DERR_DEVICENOTRESET ||
            (coop == D3D_OK && device_->backBufferSize() != wanted))
            device_->Reset(params_);
    }
    if (device_) {
        // Negative sides are clamped to 0 for the viewport.
        device_->SetViewport({0, 0, UINT(std::max(0, pixelSize_.width())),
                              UINT(std::max(0, pixelSize_.height())), 0.0f, 1.0f});
        ok_ = true;
        // Decides whether the device starts out lost, for instance when it was made while the
        // window was hidden.
        updateLostState();
    }
    isWindowed_ = true;
    return ok_;
}

bool sfCanvas::FullScreen(int& width, int& height) {
    ok_ = false;
    dropDeviceObjects();
    // Width 0 asks for the desktop size, and the size used is written back into the caller's width
    // and height.
    if (width == 0) {
        width = int(desktop_.Width);
        height = int(desktop_.Height);
    }
    // Full screen always destroys the old device and creates a new one with vertexProcessing_.
    if (device_) device_->forgetTarget(); // models made on it may still draw with it
    device_.reset();
    D3DPRESENT_PARAMETERS p;
    p.BackBufferWidth = UINT(std::max(1, width));
    p.BackBufferHeight = UINT(std::max(1, height));
    p.BackBufferFormat = desktop_.Format;
    // A multisampled back buffer needs the discard swap effect; without multisampling, buffers are
    // flipped.
    if (multiSample_ && AntiAlias) {
        p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    } else {
        p.MultiSampleType = D3DMULTISAMPLE_NONE;
        p.SwapEffect = D3DSWAPEFFECT_FLIP;
    }
    p.Windowed = false;
    // tripleBuffer asks for two back buffers behind the front one.
    p.BackBufferCount = tripleBuffer ? 2 : 1;
    p.EnableAutoDepthStencil = depthBuffer_;
    p.AutoDepthStencilFormat = depthBuffer_ ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    pixelSize_ = QSize(width, height);

    // The control leaves its place and covers the screen at the asked size.
    if (!fullScreenShown_) {
        // Saved only on the first entry, so repeated FullScreen calls still return to the original
        // parent, geometry and flags.
        placement_ = {parentWidget(), geometry(), windowFlags(), true};
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, width, height);
        setParent(placement_.parent, Qt::Window | Qt::FramelessWindowHint);
        const qreal dpr = devicePixelRatio();
        // Geometry is in logical pixels: 1920 x 1080 asked at ratio 1.5 gives a 1280 x 720 window.
        setGeometry(QRect(area.topLeft(), QSize(int(width / dpr), int(height / dpr))));
        // True full screen only when the screen's device-pixel size equals the asked size;
        // otherwise a frameless window sits at the screen's top-left corner.
        if (area.size() * dpr == QSize(width, height))
            showFullScreen();
        else
            show();
        fullScreenShown_ = true;
        watchTopLevel();
    }
    if (isVisible()) grabMouse();

    deviceShown_ = false;
    HRESULT hr = d3d_->CreateDevice(0, D3DDEVTYPE_HAL, this, vertexProcessing_, p, device_);
    // When video memory runs out, creation is tried once more with one back buffer and no
    // multisampling.
    if (hr == D3DERR_OUTOFVIDEOMEMORY) {
        p.BackBufferCount = 1;
        p.MultiSampleType = D3DMULTISAMPLE_NONE;
        hr = d3d_->CreateDevice(0, D3DDEVTYPE_HAL, this, vertexProcessing_, p, device_);
    }
    if (device_) {
        device_->SetViewport({0, 0, UINT(width), UINT(height), 0.0f, 1.0f});
        // The new device is reset with the same parameters, with the same one-step fallback on
        // running out of video memory.
        hr = device_->Reset(p);
        if (hr == D3DERR_OUTOFVIDEOMEMORY) {
            p.BackBufferCount = 1;
            p.MultiSampleType = D3DMULTISAMPLE_NONE;
            hr = device_->Reset(p);
        }
        ok_ = SUCCEEDED(hr);
        params_ = p;
    }
    // A failure leaves isWindowed_ true, so withoutMouseGrab does not grab the mouse again and
    // resizeEvent takes its size from the widget.
    isWindowed_ = !ok_;
    return ok_;
}

void sfCanvas::restoreWindowed() {
    if (!fullScreenShown_) return;
    fullScreenShown_ = false;
    const bool wasVisible = isVisible();
    // setParent hides the widget, so it is shown again only when it was visible before.
    setParent(placement_.parent, placement_.flags);
    setGeometry(placement_.geometry);
    if (wasVisible) show();
    watchTopLevel();
}

void sfCanvas::Reset() {
    if (!device_) return;
    const HRESULT coop = device_->TestCooperativeLevel();
    // Any other result means the device cannot be reset yet, so nothing is dropped.
    if (coop != D3D_OK && coop != D3DERR_DEVICENOTRESET) return;
    dropDeviceObjects();
    if (FAILED(device_->Reset(params_))) return;
    // Defaults are set again only after a successful Reset.
    initDefaults();
}

bool sfCanvas::beginScene() {
    // False when there is no device or it is not cooperating, so the caller draws nothing that
    // frame.
    if (!device_ || device_->TestCooperativeLevel() != D3D_OK) return false;
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColor_, 1.0f, 0);
    device_->BeginScene();
    // The sky comes first, right after the clear, so everything drawn after it lies in front.
    if (sky) drawSky();
    return true;
}

void sfCanvas::endScene() {
    if (!device_) return;
    // The frame counter is drawn before EndScene, inside the scene.
    if (showFPS) fps();
    device_->EndScene();
    device_->Present();
}

void sfCanvas::Refresh() {
    // repaint paints at once, where update would only queue a paint.
    repaint();
}

void sfCanvas::About() {
    // The About box runs modally and is given the current desktop.
    withoutMouseGrab([this] {
        frmAbout box(window());
        box.setDesktop(userDesktop_);
        box.exec();
    });
}

void sfCanvas::showOptions() {
    // The options dialog runs modally on this control.
    withoutMouseGrab([this] {
        frmOptions dialog(window());
        dialog.setSf(this);
        dialog.exec();
    });
}

void sfCanvas::setDesktop(std::shared_ptr<Desktop> desktop) {
    // A null pointer is ignored and the current desktop kept.
    if (desktop) userDesktop_ = std::move(desktop);
}

void sfCanvas::withoutMouseGrab(const std::function<void()>& show) {
    // In full screen the control holds the mouse; a modal window needs it meanwhile.
    const bool grabbed = QWidget::mouseGrabber() == this;
    if (grabbed) releaseMouse();
    show();
    // The mouse is grabbed again only in full screen with a device.
    if (grabbed && !isWindowed_ && device_) grabMouse();
}

// ---- lost device ----------------------------------------------------------------------

void sfCanvas::updateLostState() {
    if (!device_) return;
    const QWidget* top = window();
    // Lost while the control is hidden, its top-level window is minimised, or either side is 0.
    const bool lost = !isVisible() || (top && top->isMinimized()) || width() <= 0 || height() <= 0;
    // Made while hidden (a host that starts up before showing its window): nothing was
    // lost, so the first showing needs no reset.
    device_->setLost(lost, deviceShown_);
    // Once shown, later lost states count as real losses.
    if (!lost) deviceShown_ = true;
}

// Moves the event filter to the current top-level window; when the control is itself the top
// level, as in full screen, nothing is watched, since its own show and hide events arrive
// directly.
void sfCanvas::watchTopLevel() {
    QWidget* top = window();
    if (top == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top != this ? top : nullptr;
    if (watchedWindow_) watchedWindow_->installEventFilter(this);
}

// State changes, hides and shows of the watched window refresh the lost state; no event is
// consumed.
bool sfCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ &&
        (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide ||
         event->type() == QEvent::Show))
        updateLostState();
    return QOpenGLWidget::eventFilter(watched, event);
}

void sfCanvas::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    watchTopLevel();
    updateLostState();
}

void sfCanvas::hideEvent(QHideEvent* event) {
    QOpenGLWidget::hideEvent(event);
    updateLostState();
}

void sfCanvas::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    // In full screen the size comes from the back buffer the device was made with, not from the
    // window.
    if (isWindowed_ || !device_)
        pixelSize_ = size() * devicePixelRatio();
    else
        pixelSize_ = device_->backBufferSize(); // what full screen asked for
    if (device_) {
        // The sun is a third of the height: 900 pixels give 300.
        sunSize_ = float(pixelSize_.height()) / 3.0f;
        placeSun(sunDirection());
    }
    // The font object is dropped at every resize.
    font_.reset();
    updateLostState();
    // Resize is sent after the lost state is brought up to date.
    emit Resize();
}

} // namespace orvix
