#pragma once

// Storing objects name by name, as the mass-insert and import dialogs do: a name already in
// the catalogue is replaced only when the caller agrees, and each name is stored or left as it
// was as a whole, so one that fails never costs the rows it had.

#include "core/catalogue.h"

#include <functional>

namespace kestrin {

struct StoreByName {
    // Asked for a name that is present (or whose look-up failed); true replaces its rows.
    std::function<bool(const QString& name)> overwrite;
    // Adds the name's rows, in one statement.
    std::function<void(Catalogue& catalogue, const QString& name)> store;
    // Told when storing a name failed; the rows it had stay, and the next name goes on.
    std::function<void(const QString& name, const QString& reason)> failed;
};

// Walks `names` in order inside one transaction; a name that replaces rows does so in a
// savepoint of its own.
// Returns how many names were stored. Throws CatalogueError when the whole change cannot be
// kept (then nothing of it is).
int storeByName(Catalogue& catalogue, const QStringList& names, const StoreByName& how);

} // namespace kestrin
