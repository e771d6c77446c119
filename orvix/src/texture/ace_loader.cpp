#include "texture/ace_loader.h"

#include "errors.h"
#include "orvix/d3dx.h"
#include "orvix/pathcase.h"

namespace orvix::texture {

QString findAceFile(const QString& name, const QString& folder, const QString& searchPath,
                    NoCasePaths* paths) {
    if (name.isEmpty()) return {};
    NoCasePaths ownPaths;
    NoCasePaths& resolver = paths ? *paths : ownPaths;
    QString found = resolvePathCase(name, folder, resolver);
    if (!found.isEmpty() || searchPath.isEmpty()) return found;
    for (const QString& entry : searchPath.split(QLatin1Char(';'))) {
        found = resolvePathCase(entry + name, folder, resolver);
        if (!found.isEmpty()) return found;
    }
    return {};
}

D3DFORMAT deviceFormat(const Device& device, D3DFORMAT wanted) {
    // Asked of the adapter with the current display format, as a texture on the hardware
    // device; the device answers from its own adapter record.
    auto makes = [&](D3DFORMAT f) {
        return device.CheckDeviceFormat(0, D3DRTYPE_TEXTURE, f) == D3D_OK;
    };
    if (wanted != D3DFMT_A8R8G8B8 && makes(wanted)) return wanted;
    return makes(D3DFMT_A8R8G8B8) ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4;
}

std::uint32_t powerOfTwoSide(std::uint32_t side) {
    std::uint32_t p = 16;
    while (p <= side)
        p *= 2;
    return p / 2;
}

TexturePtr createTexture(Device& device, const AceImage& image, bool force16Bit) {
    const AceHeader& h = image.header;
    const D3DFORMAT source = h.dxt1() ? D3DFMT_DXT1 : D3DFMT_A8R8G8B8;
    D3DFORMAT format = deviceFormat(device, source);
    if (!h.dxt1() && force16Bit) format = h.channels == 5 ? D3DFMT_A4R4G4B4 : D3DFMT_A1R5G5B5;

    std::uint32_t width = h.width, height = h.height;
    D3DCAPS8 caps;
    device.GetDeviceCaps(caps);
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        width = powerOfTwoSide(width);
        height = h.width == h.height ? width : powerOfTwoSide(height);
    }

    TexturePtr texture;
    if (FAILED(device.CreateTexture(width, height, 6, 0, format, D3DPOOL_MANAGED, texture)))
        fail(ErrorCode::DeviceFailure);
    const RECT whole{0, 0, static_cast<std::int32_t>(h.width), static_cast<std::int32_t>(h.height)};
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        // DXT1 blocks that already have the level's size are taken as they are: filtering
        // them to the same size would only lose detail in a second compression.
        if (level == 0 && format == D3DFMT_DXT1 && width == h.width && height == h.height &&
            SUCCEEDED(texture->SetLevelData(0, image.pixels.data(), image.pixels.size())))
            continue;
        if (FAILED(D3DXLoadSurfaceFromMemory(*texture, level, image.pixels.data(),
                                             image.pixels.size(), source, image.pitch, whole,
                                             D3DX_FILTER_TRIANGLE)))
            fail(ErrorCode::DeviceFailure);
    }
    return texture;
}

} // namespace orvix::texture
