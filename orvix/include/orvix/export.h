#pragma once

// Marks the classes and functions liborvix exports; everything not marked stays inside the
// library once it is built with hidden visibility.
#define ORVIX_API __attribute__((visibility("default")))
