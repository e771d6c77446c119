#include "core/insercion.h"

namespace kestrin {

int storeByName(Catalogue& catalogue, const QStringList& names, const StoreByName& how) {
    int stored = 0;
    Catalogue::Transaction all(catalogue);
    for (const QString& name : names) {
        bool present = true; // a look-up that fails counts as present: the caller is asked
        try {
            present = catalogue.exists(name);
        } catch (const CatalogueError&) {
        }
        if (present && !how.overwrite(name)) continue;
        try {
            if (present) {
                // The old rows go only if the new ones are stored.
                Catalogue::Transaction one(catalogue);
                catalogue.remove(name);
                how.store(catalogue, name);
                one.commit();
            } else {
                how.store(catalogue, name); // one statement: stored whole or not at all
            }
            ++stored;
        } catch (const CatalogueError& e) {
            how.failed(name, e.message());
        }
    }
    all.commit();
    return stored;
}

} // namespace kestrin
