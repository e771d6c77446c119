/*
 * Maps column numbers to ObjectRecord's fields in the order of columnNames, and copies a record to
 * and from its view form one column at a time.
 */
#include "core/record.h"

#include <cassert>

namespace kestrin {

namespace {
// One template serves both operator[] overloads, because auto& deduces a const reference when
// Record is const. Any number outside 0 to 10 reaches the default branch: it fails the assert in
// debug builds and otherwise returns surtidor.
template <typename Record> auto& column(Record& r, int c) {
    switch (c) {
    case 0:
        return r.tipo;
    case 1:
        return r.archivo;
    case 2:
        return r.clase;
    case 3:
        return r.descripcion;
    case 4:
        return r.sombra;
    case 5:
        return r.alineacion;
    case 6:
        return r.animacion;
    case 7:
        return r.ocolisionable;
    case 8:
        return r.nodirlight;
    case 9:
        return r.storematrix;
    case 10:
        return r.tunnelentrance;
    default:
        assert(c == 11);
        return r.surtidor;
    }
}
} // namespace

QString& ObjectRecord::operator[](int c) {
    return column(*this, c);
}
const QString& ObjectRecord::operator[](int c) const {
    return column(*this, c);
}

// The views point into the record's own strings, so the record must outlive this view.
ObjectView::ObjectView(const ObjectRecord& record) {
    for (int c = 0; c < ObjectRecord::columnCount; ++c)
        columns[size_t(c)] = record[c];
}

ObjectRecord ObjectView::toRecord() const {
    ObjectRecord r;
    for (int c = 0; c < ObjectRecord::columnCount; ++c)
        r[c] = columns[size_t(c)].toString();
    return r;
}

} // namespace kestrin
