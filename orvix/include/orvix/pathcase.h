#pragma once

#include <QString>

namespace orvix {

// Finds a file or folder named by route data, whose names come from a file system that
// ignores letter case. "\" is taken as a separator; a relative path is taken from `base`
// (the current folder when `base` is empty). Each component is looked up as written
// first, then among its folder's entries without regard to case. Returns the path as it
// exists on disk, or an empty string when nothing matches.
QString resolvePathCase(const QString& path, const QString& base = {});

} // namespace orvix
