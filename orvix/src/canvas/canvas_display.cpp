// Showing the device's frames in the widget.
#include "orvix/sfCanvas.h"

#include <QOpenGLExtraFunctions>
#include <QPainter>

namespace orvix {

QOpenGLContext* sfCanvas::shareContext() const {
    if (QOpenGLContext* global = QOpenGLContext::globalShareContext()) return global;
    return context();
}

QSize sfCanvas::windowPixelSize() const {
    if (!isWindowed_ && device_) return pixelSize_;
    return size() * devicePixelRatio();
}

void sfCanvas::framePresented(Device& device) {
    // Without a shared context the frame travels through system memory.
    if (!context() || !QOpenGLContext::areSharing(context(), device.context()))
        frontImage_ = device.readFrontBuffer();
    else
        frontImage_ = {};
    update();
}

void sfCanvas::paintGL() {
    auto* f = context()->extraFunctions();
    const QSize target = size() * devicePixelRatio();
    if (device_ && device_->frontTexture() && frontImage_.isNull() &&
        QOpenGLContext::areSharing(context(), device_->context())) {
        if (readFboContext_ != context()) {
            readFbo_ = 0; // the old context took its framebuffer with it
            readFboContext_ = context();
        }
        if (!readFbo_) f->glGenFramebuffers(1, &readFbo_);
        const QSize source = device_->backBufferSize();
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        f->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  device_->frontTexture(), 0);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
        f->glBlitFramebuffer(0, 0, source.width(), source.height(), 0, 0, target.width(),
                             target.height(), GL_COLOR_BUFFER_BIT,
                             source == target ? GL_NEAREST : GL_LINEAR);
        f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    } else if (!frontImage_.isNull()) {
        QPainter painter(this);
        painter.drawImage(rect(), frontImage_);
    } else {
        const QColor c = QColor::fromRgb(clearColor_ & 0xFFFFFF);
        f->glClearColor(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
    emit Paint();
}

} // namespace orvix
