// render: one frame of a shape drawn offscreen with the scene of the editor's preview.

#include "cli/commands.h"
#include "core/fileio.h"
#include "ui/visor3d.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <orvix/sfCanvas.h>
#include <orvix/sfModel.h>

namespace kestrin::cli {

namespace {

struct RenderOptions {
    QString shape, out;
    int width = 459, height = 387; // the preview's viewport, three times over
    int lod = 0;                   // 0: the level the preview draws at its distance
    int time = 600, latitude = 55;
};

bool parseOptions(const QStringList& args, RenderOptions& o) {
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            files << a;
            continue;
        }
        if (i + 1 >= args.size()) return false;
        const QString v = args[++i];
        bool ok = false;
        if (a == u"--size") {
            const QStringList wh = v.split(QLatin1Char('x'));
            if (wh.size() != 2) return false;
            bool okH = false;
            o.width = wh[0].toInt(&ok);
            o.height = wh[1].toInt(&okH);
            ok = ok && okH && o.width > 0 && o.height > 0 && o.width <= 8192 && o.height <= 8192;
        } else if (a == u"--lod") {
            o.lod = v.toInt(&ok);
        } else if (a == u"--time") {
            o.time = v.toInt(&ok);
        } else if (a == u"--latitude") {
            o.latitude = v.toInt(&ok);
        }
        if (!ok) return false;
    }
    if (files.size() != 2) return false;
    o.shape = QFileInfo(files[0]).absoluteFilePath();
    o.out = files[1];
    return true;
}

} // namespace

bool needsGui(const QStringList& args) {
    return !args.isEmpty() && args.first() == u"render";
}

int render(const QStringList& args) {
    RenderOptions o;
    if (!parseOptions(args, o)) {
        error(QStringLiteral("uso: kestrin-cli render FILE.s OUT.png [--size ANCHOxALTO] [--lod N] "
                             "[--time T] [--latitude L]"));
        return 2;
    }

    // The preview's viewport as the main window makes it, sized as asked and drawn without
    // showing on screen; then exactly the preview's steps.
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(o.width, o.height);
    orvix::sfCanvas* canvas = visor3d::crear(&window);
    canvas->setGeometry(0, 0, o.width, o.height);
    window.show();

    canvas->Startup();
    if (!canvas->OK() || !canvas->d3dd() ||
        canvas->d3dd()->mode() == orvix::Device::Mode::Headless) {
        error(QStringLiteral("render: no se puede crear un contexto OpenGL 3.3; hace falta un "
                             "escritorio o Xvfb (por ejemplo: xvfb-run -a kestrin-cli render "
                             "...)"));
        return 1;
    }
    // A shape that does not load would draw an empty scene: that is told, and no image is
    // written.
    if (const std::optional<QString> failure = shapeLoadFailure(o.shape)) {
        error(QStringLiteral("%1: %2").arg(o.shape, *failure));
        return 1;
    }
    std::unique_ptr<orvix::sfModel> model;
    visor3d::vermodelo(*canvas, model, o.shape, {o.lod, o.time, o.latitude});
    if (!model->info().isEmpty()) {
        error(QStringLiteral("%1: %2").arg(o.shape, model->info()));
        return 1;
    }
    if (!canvas->d3dd() || canvas->d3dd()->TestCooperativeLevel() != orvix::D3D_OK) {
        error(QStringLiteral("render: el dispositivo no puede dibujar ahora"));
        return 1;
    }
    QImage frame = canvas->d3dd()->readFrontBuffer();
    if (frame.isNull()) frame = canvas->d3dd()->readBackBuffer();
    // The image is made whole in memory and then replaces OUT in one step.
    QByteArray png;
    QBuffer buffer(&png);
    if (frame.isNull() || !buffer.open(QIODevice::WriteOnly) || !frame.save(&buffer, "PNG")) {
        error(QStringLiteral("%1: no se puede hacer la imagen").arg(o.out));
        return 2;
    }
    if (const std::optional<QString> reason = replaceFile(o.out, png)) {
        error(QStringLiteral("%1: no se puede escribir la imagen: %2").arg(o.out, *reason));
        return 2;
    }
    return 0;
}

} // namespace kestrin::cli
