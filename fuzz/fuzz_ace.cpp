// Arbitrary bytes through the ACE texture loader: the container (plain or compressed), the
// header, the offset table and the planes or blocks of the top level, then the texture and
// its mip levels on a device without a display. The first byte picks the form and the
// device: bit 0 the whole file (else the payload alone), bit 1 a device that needs sides
// of powers of two, bit 2 16-bit textures, bit 3 a device without DXT1.

#include "orvix/test_hooks.h"
#include "shape/container.h"
#include "texture/ace_image.h"
#include "texture/ace_loader.h"

#include <cstdint>
#include <cstdlib>
#include <orvix/Device.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::vector<std::uint8_t> payload;
    if (mode & 1) {
        if (orvix::shape::unpackContainer(rest, payload) != 0) return 0;
    } else {
        payload.assign(rest.begin(), rest.end());
    }
    const auto image = orvix::texture::decodeAce(payload);
    if (!image) return 0;
    // What the decoder hands on must be what the device is told it is.
    const auto& h = image->header;
    const std::size_t expected = h.dxt1()
                                     ? std::size_t{(h.width + 3) / 4} * ((h.height + 3) / 4) * 8
                                     : std::size_t{h.width} * h.height * 4;
    if (image->pixels.size() != expected) std::abort();
    orvix::texture::formatDescription(h);

    // Large images only repeat the work of small ones, and slowly.
    if (std::size_t{h.width} * h.height > 256 * 256) return 0;
    static const auto device = orvix::Device::createHeadless();
    orvix::AdapterInfo& adapter = orvix::test_hooks::adapter(*device);
    const orvix::DWORD pow2 = orvix::D3DPTEXTURECAPS_POW2;
    adapter.caps.TextureCaps =
        (mode & 2) ? adapter.caps.TextureCaps | pow2 : adapter.caps.TextureCaps & ~pow2;
    adapter.dxt1 = !(mode & 8);
    try {
        orvix::texture::createTexture(*device, *image, mode & 4);
    } catch (const orvix::Failure&) {
    }
    return 0;
}
