#pragma once

#include "orvix/Device.h"
#include "orvix/pathcase.h"
#include "texture/ace_image.h"

#include <QString>

namespace orvix::texture {

// The ACE file that a name stands for: the name itself (relative to `folder`), else each
// entry of the ";" separated search path written directly in front of it. Empty when
// none exists. Names are matched without regard to letter case; `paths`, when given, keeps
// the folder listings of earlier lookups.
QString findAceFile(const QString& name, const QString& folder, const QString& searchPath,
                    NoCasePaths* paths = nullptr);

// The format the device gives a texture that wants `wanted`: that format when the device
// makes it and it is not A8R8G8B8, else A8R8G8B8 when it can, else A4R4G4B4.
D3DFORMAT deviceFormat(const Device& device, D3DFORMAT wanted);

// The texture's side on a device that needs powers of two: the largest power of two not
// above the side, and never below 8.
std::uint32_t powerOfTwoSide(std::uint32_t side);

// Makes the device texture of a decoded image: six mip levels (fewer where the image is
// too small), each filtered from the top level. Throws Failure when the device refuses.
TexturePtr createTexture(Device& device, const AceImage& image, bool force16Bit);

} // namespace orvix::texture
