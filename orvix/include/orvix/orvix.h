#pragma once

#include "orvix/export.h"

// The library's version, for hosts that show it.
namespace orvix {
ORVIX_API const char* version();
}
