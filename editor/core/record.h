#pragma once

#include <QString>
#include <QStringView>
#include <array>

namespace kestrin {

// One object of a REF file: a row of the catalogue tables `abrir` and `preimp`. All twelve
// values are strings; the flags are "1" or "0".
struct ObjectRecord {
    QString tipo;
    QString archivo;
    QString clase;
    QString descripcion;
    QString sombra;
    QString alineacion;
    QString animacion = QStringLiteral("0");
    QString ocolisionable = QStringLiteral("0");
    QString nodirlight = QStringLiteral("0");
    QString storematrix = QStringLiteral("0");
    QString tunnelentrance = QStringLiteral("0");
    QString surtidor = QStringLiteral(" ");

    static constexpr int columnCount = 12;

    // The columns in table order, for code that walks them generically.
    QString& operator[](int column);
    const QString& operator[](int column) const;

    bool operator==(const ObjectRecord&) const = default;
};

// The twelve values of an object as views into text owned elsewhere (the line being read),
// so that loading stores a block without copying its values.
struct ObjectView {
    std::array<QStringView, ObjectRecord::columnCount> columns;

    ObjectView() = default;
    ObjectView(const ObjectRecord& record);
    ObjectRecord toRecord() const;
};

// Column names in table order (the insert statements give values by position).
inline constexpr std::array<const char*, ObjectRecord::columnCount> columnNames = {
    "tipo",      "archivo",       "clase",      "descripcion", "sombra",         "alineacion",
    "animacion", "ocolisionable", "nodirlight", "storematrix", "tunnelentrance", "surtidor"};

} // namespace kestrin
