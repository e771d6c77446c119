#pragma once

// The library's version, for hosts that show it.
namespace orvix {
const char* version();
}
