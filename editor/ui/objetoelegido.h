#pragma once

// What the search and classes-used dialogs do with the object chosen in their lists: show it
// in the main window, or delete it.

#include <QString>

class QWidget;

namespace kestrin {

class principal;

namespace objetoelegido {

// "&Editar": selects `archivo` in the main window, as a click there would. False, with the
// user told, when nothing is chosen.
bool editar(principal& owner, QWidget* dialog, const QString& archivo);

// "&Eliminar": asks, deletes every row of the name, sets the unsaved-changes flag and tells
// `hecho`. True when it was deleted.
bool eliminar(principal& owner, QWidget* dialog, const QString& archivo, const QString& hecho);

} // namespace objetoelegido
} // namespace kestrin
