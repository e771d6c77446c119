// Numbered screenshots of the view.
#include "orvix/sfCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace orvix {

namespace {

const QString defaultStem = QStringLiteral("VUROZ");

// The counter lives with the settings of "Tamsel", in the library's own section.
QSettings counterStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tamsel"),
                     QStringLiteral("Tamsel"));
}

QString counterKey() {
    return libraryTitle() + QStringLiteral("/LastScreenshot");
}

// The last three digits of "00" + n: 7 gives "007", 1234 gives "234".
QString screenshotNumber(qint64 n) {
    return (QStringLiteral("00") + QString::number(n)).right(3);
}

// The probe: the prefix's folder can be listed.
bool folderListable(const QString& prefix) {
    const QFileInfo folder(QFileInfo(prefix).absolutePath());
    return folder.isDir() && folder.isReadable();
}

QString picturesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// The same stem in the user's pictures folder, which is made when missing. Empty when the
// system names no such folder.
QString picturesPrefix(const QString& prefix) {
    const QString folder = picturesFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    const QString stem = QFileInfo(prefix).fileName();
    return folder + QLatin1Char('/') + (stem.isEmpty() ? defaultStem : stem);
}

} // namespace

bool sfCanvas::writeScreenshot(const QImage& surface, const QString& base) const {
    const RECT whole{0, 0, surface.width(), surface.height()};
    if (screenshotSaveAsJpg && SUCCEEDED(d3dx8.SaveSurfaceToFile(base + QStringLiteral(".jpg"),
                                                                 D3DXIFF_JPG, surface, &whole))) {
        // Only the JPEG remains, as when a bitmap is converted.
        QFile::remove(base + QStringLiteral(".bmp"));
        return true;
    }
    // A JPEG that cannot be written still leaves the picture as a bitmap.
    return SUCCEEDED(
        d3dx8.SaveSurfaceToFile(base + QStringLiteral(".bmp"), D3DXIFF_BMP, surface, &whole));
}

void sfCanvas::saveImage() {
    const QImage surface = device_ ? device_->readBackBuffer() : QImage();
    if (surface.isNull()) return; // no device or no pixels: nothing to number

    if (!folderListable(screenshotLocation)) {
        // The library's folder, or the pictures folder where an installed library's folder
        // takes no files.
        const QString library = libraryFolder();
        const QString folder = QFileInfo(library).isWritable() ? library : picturesFolder();
        const QString old = screenshotLocation;
        withoutMouseGrab([&] {
            userDesktop_->information(window(), libraryTitle(),
                                      QStringLiteral("Screenshot location save error (") + old +
                                          QStringLiteral(")\nThis has been changed to ") +
                                          QDir::toNativeSeparators(folder));
        });
        screenshotLocation = folder + QLatin1Char('/') + defaultStem;
        emit PropertyChanged(QStringLiteral("screenshotLocation"));
    }

    QSettings store = counterStore();
    bool isNumber = false;
    qint64 n = store.value(counterKey(), 0).toLongLong(&isNumber);
    if (!isNumber || n < 0) n = 0;
    const QString number = screenshotNumber(n);
    if (!writeScreenshot(surface, screenshotLocation + number)) {
        const QString fallback = picturesPrefix(screenshotLocation);
        if (fallback.isEmpty() || !writeScreenshot(surface, fallback + number)) return;
    }
    store.setValue(counterKey(), n + 1);
}

} // namespace orvix
