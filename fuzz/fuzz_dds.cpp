// The DDS reader (and the TGA reader beside it) on arbitrary bytes; what the reader accepts
// is also turned into a texture, so the level sizes it reports are held to.
#include "../orvix/src/d3dx/image_readers.h"
#include "orvix/Device.h"
#include "orvix/d3dx.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    QString error;
    orvix::detail::DdsImage dds;
    if (orvix::detail::readDds(bytes, dds, error) && dds.width <= 1024 && dds.height <= 1024) {
        static const auto device = orvix::Device::createHeadless();
        orvix::TexturePtr texture;
        if (orvix::SUCCEEDED(device->CreateTexture(dds.width, dds.height, 1, 0, dds.format,
                                                   orvix::D3DPOOL_MANAGED, texture))) {
            const auto& top = dds.levels.front();
            texture->SetLevelData(0, top.data(), top.size());
            const orvix::RECT all{0, 0, std::int32_t(dds.width), std::int32_t(dds.height)};
            orvix::D3DXLoadSurfaceFromMemory(*texture, 0, top.data(), top.size(), dds.format,
                                             texture->levelPitch(0), all, orvix::D3DX_FILTER_BOX);
        }
    }
    QImage image;
    orvix::detail::readTga(bytes, image, error);
    return 0;
}
