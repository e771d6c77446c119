#include "orvix/orvix.h"

namespace orvix {
const char* version() {
    return "1.0.0";
}
} // namespace orvix
