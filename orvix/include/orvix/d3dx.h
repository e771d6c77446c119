#pragma once

// The utility layer over the device: matrix helpers with the D3DX 8 conventions, filling
// texture levels from images in memory, loading textures from image files, and a font
// that draws text through the device.

#include "orvix/Device.h"
#include "orvix/export.h"

#include <QFont>
#include <QString>
#include <memory>

namespace orvix {

// Left-handed matrices in the row-vector convention, depth 0..1.
D3DMATRIX D3DXMatrixLookAtLH(const D3DVECTOR& eye, const D3DVECTOR& at, const D3DVECTOR& up);
// `aspect` is the view's height divided by its width, as D3DX 8 defines it.
D3DMATRIX D3DXMatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
D3DMATRIX D3DXMatrixOrthoLH(float width, float height, float zNear, float zFar);
D3DMATRIX D3DXMatrixRotationX(float angle);
D3DMATRIX D3DXMatrixRotationY(float angle);
D3DMATRIX D3DXMatrixRotationZ(float angle);
// The point times the matrix, divided by the resulting w.
D3DVECTOR D3DXVec3TransformCoord(const D3DVECTOR& v, const D3DMATRIX& m);

constexpr DWORD D3DX_FILTER_NONE = 1, D3DX_FILTER_POINT = 2, D3DX_FILTER_LINEAR = 3,
                D3DX_FILTER_TRIANGLE = 4, D3DX_FILTER_BOX = 5;

// Fills one level of `texture` from a source image of format `srcFormat` (A8R8G8B8,
// X8R8G8B8, A1R5G5B5, A4R4G4B4, R5G6B5, DXT1, DXT3 or DXT5) with row pitch `srcPitch`,
// taking the rectangle `srcRect` and filtering it to the level's size.
HRESULT D3DXLoadSurfaceFromMemory(Texture& texture, UINT level, const void* src,
                                  std::size_t srcSize, D3DFORMAT srcFormat, UINT srcPitch,
                                  const RECT& srcRect, DWORD filter);

// Loads BMP, TGA, JPEG, PNG or DDS into a managed texture with its mip chain (the file's own
// levels for DDS when it has them). Files that cannot be read give D3DXERR_INVALIDDATA.
HRESULT D3DXCreateTextureFromFile(Device& device, const QString& fileName, TexturePtr& texture);

enum D3DXIMAGE_FILEFORMAT { D3DXIFF_BMP = 0, D3DXIFF_JPG = 1, D3DXIFF_PNG = 3 };

// The D3DX utility object, reached through the control's d3dx8 member.
class ORVIX_API D3DX8 {
public:
    // Writes the rectangle `rect` of a surface read back from the device (all of it when
    // `rect` is null) as BMP, PNG or JPEG (quality 95). The file is replaced in one step, so
    // a failed save leaves an older file as it was. E_FAIL when it cannot be written,
    // D3DERR_INVALIDCALL for an empty surface, a rectangle outside it or another format.
    HRESULT SaveSurfaceToFile(const QString& fileName, D3DXIMAGE_FILEFORMAT format,
                              const QImage& surface, const RECT* rect = nullptr) const;
};

// Text drawn through the device: the glyphs are rasterised once per string and colour and
// drawn as a textured screen-space quad, leaving the device's states as they were.
class D3DXFont {
public:
    D3DXFont(std::shared_ptr<Device> device, const QFont& font);
    ~D3DXFont();
    // Draws `text` at the rectangle's top left (format 0), clipped to the rectangle; returns
    // the height of the text drawn.
    int DrawText(const QString& text, const RECT& rect, DWORD format, D3DCOLOR color);
    const QFont& font() const { return font_; }

private:
    struct Cache;
    std::weak_ptr<Device> device_;
    QFont font_;
    std::unique_ptr<Cache> cache_;
};

} // namespace orvix
