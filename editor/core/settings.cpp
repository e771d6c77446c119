/*
 * Reads and writes the editor's options under the "opciones/" prefix through a new QSettings built
 * at each call, so no value is kept in memory between calls.
 */
#include "core/settings.h"

#include <QSettings>

namespace kestrin::settings {

namespace {

// INI file in the user's configuration folder, so tests can point XDG_CONFIG_HOME elsewhere.
QSettings store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kestrin"),
                     QStringLiteral("Kestrin"));
}

const QString section = QStringLiteral("opciones/");

} // namespace

QString lunetta() {
    // When the key is absent this returns "error", so callers test for that text rather than for
    // an empty string.
    return store().value(section + QStringLiteral("lunetta"), QStringLiteral("error")).toString();
}

void setLunetta(const QString& path) {
    store().setValue(section + QStringLiteral("lunetta"), path);
}

std::optional<QString> rutamsts() {
    const QVariant value = store().value(section + QStringLiteral("rutamsts"));
    // An invalid QVariant means the key was never written; any stored string, even an empty one,
    // still comes back as a value.
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

void setRutamsts(const QString& folder) {
    store().setValue(section + QStringLiteral("rutamsts"), folder);
}

} // namespace kestrin::settings
