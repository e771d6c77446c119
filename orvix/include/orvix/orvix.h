#pragma once

#include "orvix/export.h"

// The library's version, major.minor.revision, for hosts that show it.
namespace orvix {
ORVIX_API const char* version();
}
