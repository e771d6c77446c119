#pragma once

// A door into the catalogue for the test suites and benchmarks alone: raw SQL on the open
// connection, for example a temporary trigger that makes one statement fail.

#include "core/catalogue.h"

namespace kestrin {

struct CatalogueTesting {
    static void execute(Catalogue& catalogue, const char* sql);
};

} // namespace kestrin
