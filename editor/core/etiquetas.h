#pragma once

// The catalogue keeps the REF file's tokens; the windows show Spanish labels. The two ways
// are not mirror images: tokens are read letter case aside and any unknown one shows as the
// blank entry, while labels are written back exactly, a blank or unknown label as "".

#include <QString>
#include <QStringList>

namespace kestrin::etiquetas {

// The lists as the windows offer them, in order.
const QStringList& tipos();        // "Carspawner" ... "Transfer"
const QStringList& sombras();      // " ", "Dinámica", "Recta", "Redonda"
const QStringList& alineaciones(); // " ", "Ninguna", "Centrar"
const QStringList& surtidores();   // " ", "Carbón", "Diesel", "Agua"

QString sombraEtiqueta(const QString& token);
QString sombraToken(const QString& etiqueta);
QString alineacionEtiqueta(const QString& token);
QString alineacionToken(const QString& etiqueta);
QString surtidorEtiqueta(const QString& token);
QString surtidorToken(const QString& etiqueta);

// Only "1" is a set flag; a ticked box is written "1", a clear one "0".
bool marcado(const QString& flag);
QString bandera(bool ticked);

// Whether the pickup list applies: the type is "pickup" letter case aside.
bool esSurtidor(const QString& tipo);

// The entry of the type list that stands for a stored type, letter case aside (the reader
// stores "Pickup", the list says "PickUp"); empty when none does.
QString tipoEnLista(const QString& tipo);

} // namespace kestrin::etiquetas
