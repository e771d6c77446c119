#pragma once

#include "orvix/export.h"

namespace orvix {

// Published for hosts that name it; it has no members and nothing in the library uses it.
class ORVIX_API sfParticle {};

} // namespace orvix
