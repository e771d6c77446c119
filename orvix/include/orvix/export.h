#pragma once

// Marks the classes and functions liborvix exports; everything not marked stays inside the
// library once it is built with hidden visibility. ORVIX_LOCAL keeps the private parts that
// public classes declare (their Private or Impl) inside as well, as nested classes would
// otherwise take the visibility of the class around them.
#define ORVIX_API __attribute__((visibility("default")))
#define ORVIX_LOCAL __attribute__((visibility("hidden")))
