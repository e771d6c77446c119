// Showing the device's frames in the widget.
#include "orvix/sfCanvas.h"

#include <QOpenGLContext>
#include <QPainter>

namespace orvix {

QOpenGLContext* sfCanvas::shareContext() const {
    // The application-wide share context is preferred when set; otherwise the widget's own context
    // is used, which is null until the widget has created it.
    if (QOpenGLContext* global = QOpenGLContext::globalShareContext()) return global;
    return context();
}

QSize sfCanvas::windowPixelSize() const {
    // In full screen the device's own pixel size counts, not the widget's size.
    if (!isWindowed_ && device_) return pixelSize_;
    return size() * devicePixelRatio();
}

void sfCanvas::framePresented(Device& device) {
    // Without a shared context the frame travels through system memory.
    if (!context() || !QOpenGLContext::areSharing(context(), device.context()))
        frontImage_ = device.readFrontBuffer();
    else
        frontImage_ = {};
    // Either way a repaint is queued, and paintGL picks the image or the blit.
    update();
}

void sfCanvas::paintGL() {
    // The image is stretched over the whole widget.
    if (!frontImage_.isNull()) {
        QPainter painter(this);
        painter.drawImage(rect(), frontImage_);
    } else if (!device_ ||
               !device_->blitFrontBuffer(defaultFramebufferObject(), size() * devicePixelRatio())) {
        QPainter painter(this);
        // With no device, or a failed blit, only the low 24 bits of the clear color are used, as
        // an opaque fill.
        painter.fillRect(rect(), QColor::fromRgb(clearColor_ & 0xFFFFFF));
    }
    emit Paint();
}

} // namespace orvix
