#pragma once

// The editor's per-user settings: application "Kestrin", section "opciones". Every read goes
// to the store, so a value changed elsewhere counts at its next use.

#include <QString>
#include <optional>

namespace kestrin::settings {

// Path of the external viewer; "error" when it was never chosen.
QString lunetta();
void setLunetta(const QString& path);

// The simulator's install folder chosen by the user; absent when it was never chosen.
std::optional<QString> rutamsts();
void setRutamsts(const QString& folder);

} // namespace kestrin::settings
