/*
 * Translates between REF tokens and the Spanish labels the windows show, using small fixed
 * token/label tables. Lookup from token to label ignores letter case and falls back to the blank
 * entry. Lookup from label to token needs an exact match and falls back to empty, so the blank
 * entry is written back as "". Each list function builds its QStringList on the first call and
 * then returns a reference to that same list.
 */
#include "core/etiquetas.h"

#include <array>
#include <utility>

namespace kestrin::etiquetas {

namespace {

using Pair = std::pair<const char16_t*, const char16_t*>; // token, label

constexpr std::array<Pair, 3> sombra = {
    {{u"Dynamic", u"Dinámica"}, {u"Rect", u"Recta"}, {u"Round", u"Redonda"}}};
constexpr std::array<Pair, 2> alineacion = {{{u"None", u"Ninguna"}, {u"Center", u"Centrar"}}};
constexpr std::array<Pair, 3> surtidor = {
    {{u"_FUEL_COAL_", u"Carbón"}, {u"_FUEL_DIESEL_", u"Diesel"}, {u"_FUEL_WATER_", u"Agua"}}};

// One space, not empty: it equals the first entry of the sombras, alineaciones and surtidores
// lists, so an unknown token shows as that entry.
const QString blank = QStringLiteral(" ");

template <size_t N> QString label(const std::array<Pair, N>& pairs, const QString& token) {
    for (const auto& [t, l] : pairs)
        if (token.compare(QStringView(t), Qt::CaseInsensitive) == 0) return QString::fromUtf16(l);
    return blank;
}

template <size_t N> QString token(const std::array<Pair, N>& pairs, const QString& etiqueta) {
    for (const auto& [t, l] : pairs)
        if (etiqueta == QStringView(l)) return QString::fromUtf16(t);
    return {};
}

} // namespace

const QStringList& tipos() {
    static const QStringList list = {
        QStringLiteral("Carspawner"), QStringLiteral("Dyntrack"), QStringLiteral("Hazard"),
        QStringLiteral("LevelCr"),    QStringLiteral("PickUp"),   QStringLiteral("Platform"),
        QStringLiteral("Siding"),     QStringLiteral("Static"),   QStringLiteral("Transfer")};
    return list;
}

const QStringList& sombras() {
    static const QStringList list = {blank, QStringLiteral("Dinámica"), QStringLiteral("Recta"),
                                     QStringLiteral("Redonda")};
    return list;
}

const QStringList& alineaciones() {
    static const QStringList list = {blank, QStringLiteral("Ninguna"), QStringLiteral("Centrar")};
    return list;
}

const QStringList& surtidores() {
    static const QStringList list = {blank, QStringLiteral("Carbón"), QStringLiteral("Diesel"),
                                     QStringLiteral("Agua")};
    return list;
}

QString sombraEtiqueta(const QString& t) {
    return label(sombra, t);
}
QString sombraToken(const QString& e) {
    return token(sombra, e);
}
QString alineacionEtiqueta(const QString& t) {
    return label(alineacion, t);
}
QString alineacionToken(const QString& e) {
    return token(alineacion, e);
}
QString surtidorEtiqueta(const QString& t) {
    return label(surtidor, t);
}
QString surtidorToken(const QString& e) {
    return token(surtidor, e);
}

bool marcado(const QString& flag) {
    // Anything else, including "", "01" or " 1", reads as a clear flag.
    return flag == u"1";
}
QString bandera(bool ticked) {
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

bool esSurtidor(const QString& tipo) {
    return tipo.compare(u"pickup", Qt::CaseInsensitive) == 0;
}

QString tipoEnLista(const QString& tipo) {
    // Returns the list's own spelling of the first match, for example "pickup" gives "PickUp".
    for (const QString& entry : tipos())
        if (entry.compare(tipo, Qt::CaseInsensitive) == 0) return entry;
    return {};
}

} // namespace kestrin::etiquetas
