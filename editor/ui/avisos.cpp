/*
 * Builds the message requests that several windows share, each with its text, caption, icon,
 * buttons and default answer. The two yes/no questions default to no, so an unscripted
 * ScriptedDialogs question neither deletes nor overwrites.
 */
#include "ui/avisos.h"

namespace kestrin::avisos {

MessageRequest eliminar(const QString& archivo) {
    return {QStringLiteral("Se va a eliminar permanentemente el objeto ") + archivo +
                QStringLiteral(" del archivo REF.\r\n¿Desea eliminarlo realmente?"),
            caption(QStringLiteral("Aviso")), Icon::information, Buttons::yesNo, Answer::no};
}

MessageRequest sobreescribir(const QString& archivo) {
    return {QStringLiteral("El archivo ") + archivo +
                QStringLiteral(" ya se encuentra registrado en el REF. ¿Desea sobreescribir sus "
                               "datos?"),
            caption(QStringLiteral("Aviso")), Icon::exclamation, Buttons::yesNo, Answer::no};
}

MessageRequest sinseleccion() {
    return {QStringLiteral("No hay seleccionado ningún objeto."), caption(QStringLiteral("Aviso")),
            Icon::exclamation, Buttons::ok, Answer::ok};
}

MessageRequest informacion(const QString& text, const QString& kind) {
    return {text, caption(kind), Icon::information, Buttons::ok, Answer::ok};
}

} // namespace kestrin::avisos
