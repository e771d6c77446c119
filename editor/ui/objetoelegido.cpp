/*
 * Holds the two actions the search and classes-used dialogs run on the name chosen in their lists.
 * Both refuse an empty name with the no-selection notice. editar hands the name to the main
 * window. eliminar confirms, removes the name, and shows errors in the calling dialog.
 */
#include "ui/objetoelegido.h"

#include "core/dialogs.h"
#include "ui/avisos.h"
#include "ui/principal.h"

namespace kestrin::objetoelegido {

bool editar(principal& owner, QWidget* dialog, const QString& archivo) {
    if (archivo.isEmpty()) {
        owner.dialogos().message(dialog, avisos::sinseleccion());
        return false;
    }
    owner.seleccionar(archivo);
    return true;
}

bool eliminar(principal& owner, QWidget* dialog, const QString& archivo, const QString& hecho) {
    Dialogs& dialogs = owner.dialogos();
    if (archivo.isEmpty()) {
        dialogs.message(dialog, avisos::sinseleccion());
        return false;
    }
    if (dialogs.message(dialog, avisos::eliminar(archivo)) != Answer::yes) return false;
    Catalogue* catalogue = owner.catalogo();
    // With no open catalogue it returns false without a message, even after the user answered yes.
    if (!catalogue) return false;
    try {
        catalogue->remove(archivo);
    } catch (const CatalogueError& e) {
        dialogs.message(dialog, errorMessage(e.message()));
        return false;
    }
    dialogs.message(dialog, avisos::informacion(hecho));
    owner.marcarcambios();
    return true;
}

} // namespace kestrin::objetoelegido
