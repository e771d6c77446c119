#pragma once

#include "orvix/d3dtypes.h"

#include <cstdint>

namespace orvix::draw {

// The material of a light material index: white lit, no shine, unless the index names
// one of the simulator's special lightings.
D3DMATERIAL8 materialFor(std::int32_t lightMaterial);

// Stage 0's colour operation for a shader's Diff (1) and Tex (2) flags.
DWORD colourOpFor(std::uint32_t shaderFlags);

} // namespace orvix::draw
