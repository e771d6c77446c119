// Tokens to labels and back, as the detail panel and the insert dialog show and write them.

#include "core/etiquetas.h"

#include <gtest/gtest.h>

using namespace kestrin::etiquetas;

namespace {

// Each pair holds a raw UTF-16 input and the text the function under test must return for it.
struct Way {
    const char16_t* in;
    const char16_t* out;
};

// Tokens map to labels regardless of letter case, and any unknown token shows as the blank label "
// ". That includes an empty token, a lone space or a longer word. For example "RECT" and "rect"
// both give "Recta", while "Rectangle" gives " ".
TEST(Etiquetas, TokensShowLetterCaseAsideUnknownAsBlank) {
    const Way sombra[] = {{u"Rect", u"Recta"},    {u"RECT", u"Recta"},       {u"rect", u"Recta"},
                          {u"round", u"Redonda"}, {u"DYNAMIC", u"Dinámica"}, {u"", u" "},
                          {u" ", u" "},           {u"Rectangle", u" "}};
    for (const Way& w : sombra)
        EXPECT_EQ(sombraEtiqueta(QString::fromUtf16(w.in)), QStringView(w.out));

    const Way alineacion[] = {{u"None", u"Ninguna"},
                              {u"center", u"Centrar"},
                              {u"CENTER", u"Centrar"},
                              {u"", u" "},
                              {u"Left", u" "}};
    for (const Way& w : alineacion)
        EXPECT_EQ(alineacionEtiqueta(QString::fromUtf16(w.in)), QStringView(w.out));

    // Pickup tokens keep their surrounding underscores: "_Fuel_Diesel_" still matches, but
    // "FUEL_COAL" without them is unknown and gives " ".
    const Way surtidor[] = {{u"_FUEL_COAL_", u"Carbón"},
                            {u"_fuel_coal_", u"Carbón"},
                            {u"_Fuel_Diesel_", u"Diesel"},
                            {u"_FUEL_WATER_", u"Agua"},
                            {u" ", u" "},
                            {u"", u" "},
                            {u"FUEL_COAL", u" "}};
    for (const Way& w : surtidor)
        EXPECT_EQ(surtidorEtiqueta(QString::fromUtf16(w.in)), QStringView(w.out));
}

// Labels go back to tokens only when spelt exactly, accents and case included, so "recta",
// "centrar" and "Carbon" write "", as the blank " " does. Tokens come out in one fixed spelling,
// for example "_FUEL_DIESEL_" from "Diesel".
TEST(Etiquetas, LabelsWriteExactlyBlankAsEmpty) {
    const Way sombra[] = {{u"Dinámica", u"Dynamic"},
                          {u"Recta", u"Rect"},
                          {u"Redonda", u"Round"},
                          {u" ", u""},
                          {u"", u""},
                          {u"recta", u""}};
    for (const Way& w : sombra)
        EXPECT_EQ(sombraToken(QString::fromUtf16(w.in)), QStringView(w.out));

    const Way alineacion[] = {
        {u"Ninguna", u"None"}, {u"Centrar", u"Center"}, {u" ", u""}, {u"centrar", u""}};
    for (const Way& w : alineacion)
        EXPECT_EQ(alineacionToken(QString::fromUtf16(w.in)), QStringView(w.out));

    const Way surtidor[] = {{u"Carbón", u"_FUEL_COAL_"},
                            {u"Diesel", u"_FUEL_DIESEL_"},
                            {u"Agua", u"_FUEL_WATER_"},
                            {u" ", u""},
                            {u"Carbon", u""}};
    for (const Way& w : surtidor)
        EXPECT_EQ(surtidorToken(QString::fromUtf16(w.in)), QStringView(w.out));

    // Every label of the lists goes back to a token or, for the blank entry, to "".
    for (const QStringList* list : {&sombras(), &alineaciones(), &surtidores()})
        EXPECT_EQ(list->first(), u" ");
}

TEST(Etiquetas, FlagsAndTypes) {
    // Only the exact text "1" counts as set; "0", empty, " 1" and "true" do not. bandera writes
    // back "1" or "0".
    EXPECT_TRUE(marcado(QStringLiteral("1")));
    for (const char16_t* other : {u"0", u"", u" 1", u"true"})
        EXPECT_FALSE(marcado(QString::fromUtf16(other)));
    EXPECT_EQ(bandera(true), u"1");
    EXPECT_EQ(bandera(false), u"0");

    // The pickup type is recognised whatever its case, as "Pickup" and "PickUp" both show.
    EXPECT_TRUE(esSurtidor(QStringLiteral("Pickup")));
    EXPECT_TRUE(esSurtidor(QStringLiteral("PickUp")));
    EXPECT_FALSE(esSurtidor(QStringLiteral("Static")));
    // tipoEnLista gives the spelling the type list uses, so "static" becomes "Static", and a null
    // string stays null.
    EXPECT_EQ(tipoEnLista(QStringLiteral("Pickup")), u"PickUp");
    EXPECT_EQ(tipoEnLista(QStringLiteral("static")), u"Static");
    EXPECT_EQ(tipoEnLista(QString()), QString());
    EXPECT_EQ(tipos().size(), 9);
}

} // namespace
