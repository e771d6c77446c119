#pragma once

// Route files come from Windows, where letter case in names does not count: a shape that
// names "Casa.ACE" means the file "casa.ace" on disk. Every lookup of a file named by route
// data (shapes, textures, search-path entries, the simulator's programs) goes through here,
// so the rule lives in one place, for the library and the editor alike.

#include <QHash>
#include <QString>
#include <optional>

namespace orvix {

// Turns a path written by the data ("..\textures\", "shapes\x.s") into one with "/".
QString fromDataPath(QString path);

// Finds files letter case aside. Folder listings are kept for the resolver's lifetime, so a
// batch of lookups in one folder lists it once; make a new resolver when the disk may have
// changed.
class NoCasePaths {
public:
    // The path as it exists on disk, component by component: an exact name wins, otherwise
    // the first entry in name order that matches letter case aside. Empty when some
    // component does not exist at all.
    std::optional<QString> find(const QString& path);

private:
    // Lower-cased name -> name on disk, for each folder listed so far.
    QHash<QString, QHash<QString, QString>> listings_;
    const QHash<QString, QString>& listing(const QString& folder);
};

// One-off lookup with a fresh resolver.
std::optional<QString> findNoCase(const QString& path);

// The path as found on disk when it can be found, else the path unchanged (so messages and
// callers still name what the data asked for).
QString resolveNoCase(const QString& path);

// A path written by route data ("\" separators), relative ones taken from `base` (the
// current folder when `base` is empty): the clean path as it exists on disk, or an empty
// string when nothing matches.
QString resolvePathCase(const QString& path, const QString& base = {});
// The same through a resolver kept by the caller, for batches of lookups.
QString resolvePathCase(const QString& path, const QString& base, NoCasePaths& paths);

} // namespace orvix
