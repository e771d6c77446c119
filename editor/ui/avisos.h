#pragma once

// The messages that several windows show word for word: the questions before an object is
// deleted or overwritten, a notice and the complaint about an action with nothing chosen.

#include "core/dialogs.h"

namespace kestrin::avisos {

// "Se va a eliminar permanentemente el objeto ... ¿Desea eliminarlo realmente?"
MessageRequest eliminar(const QString& archivo);
// "El archivo ... ya se encuentra registrado en el REF. ¿Desea sobreescribir sus datos?"
MessageRequest sobreescribir(const QString& archivo);
// "No hay seleccionado ningún objeto."
MessageRequest sinseleccion();
// A notice with the information icon: "Kestrin 1.0 - " + kind as caption, OK.
MessageRequest informacion(const QString& text,
                           const QString& kind = QStringLiteral("Información"));

} // namespace kestrin::avisos
