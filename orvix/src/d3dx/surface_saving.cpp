// Writing a surface read back from the device to an image file.
#include "orvix/d3dx.h"

#include <QSaveFile>

namespace orvix {

HRESULT D3DX8::SaveSurfaceToFile(const QString& fileName, D3DXIMAGE_FILEFORMAT format,
                                 const QImage& surface, const RECT* rect) const {
    const char* kind = nullptr;
    int quality = -1;
    // Formats other than BMP, JPG and PNG leave kind null and are rejected below. Only JPEG gets a
    // fixed quality; -1 keeps Qt's default for the others.
    switch (format) {
    case D3DXIFF_BMP:
        kind = "BMP";
        break;
    case D3DXIFF_JPG:
        kind = "JPEG";
        quality = 95;
        break;
    case D3DXIFF_PNG:
        kind = "PNG";
        break;
    }
    if (!kind || surface.isNull()) return D3DERR_INVALIDCALL;
    QRect area = surface.rect();
    if (rect) {
        // A RECT's right and bottom are exclusive while QRect's corner points are inclusive. For
        // example, {0, 0, 640, 480} becomes a 640x480 QRect at the origin.
        area = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
        if (area.isEmpty() || !surface.rect().contains(area)) return D3DERR_INVALIDCALL;
    }
    // QSaveFile writes to a temporary file and only replaces the named file on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return E_FAIL;
    // The whole surface is saved without making a copy.
    const QImage part = area == surface.rect() ? surface : surface.copy(area);
    if (!part.save(&file, kind, quality) || !file.commit()) return E_FAIL;
    return D3D_OK;
}

} // namespace orvix
