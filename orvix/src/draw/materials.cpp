#include "draw/materials.h"

namespace orvix::draw {

namespace {
constexpr D3DCOLORVALUE kBright{2, 2, 2, 1}, kWhite{1, 1, 1, 1}, kHalf{0.5f, 0.5f, 0.5f, 1},
    kBlack{0, 0, 0, 1};
}

D3DMATERIAL8 materialFor(std::int32_t lightMaterial) {
    D3DMATERIAL8 m;
    m.Diffuse = kWhite;
    m.Ambient = kWhite;
    m.Specular = kBlack;
    m.Emissive = kBlack;
    m.Power = 1;
    switch (lightMaterial) {
    case -12: // half lit
        m.Diffuse = kHalf;
        m.Ambient = kBlack;
        break;
    case -11: // full bright
        m.Emissive = kWhite;
        break;
    case -9: // dark shade
        m.Diffuse = kBlack;
        m.Ambient = kBright;
        break;
    case -8: // cruciform
        m.Emissive = kBright;
        break;
    case -7: // specular 25
        m.Specular = kWhite;
        m.Power = 25;
        break;
    case -6: // specular 750, as far as this device goes
        m.Specular = kWhite;
        m.Power = 64;
        break;
    default:
        break;
    }
    return m;
}

DWORD colourOpFor(std::uint32_t shaderFlags) {
    switch (shaderFlags & 3) {
    case 1:
        return D3DTOP_SELECTARG2; // the lit vertex colour
    case 2:
        return D3DTOP_SELECTARG1; // the texture
    default:
        return D3DTOP_MODULATE;
    }
}

} // namespace orvix::draw
