/*
 * Returns the library's version string, fixed at build time by ORVIX_VERSION.
 */
#include "orvix/orvix.h"

namespace orvix {
const char* version() {
    return ORVIX_VERSION;
}
} // namespace orvix
