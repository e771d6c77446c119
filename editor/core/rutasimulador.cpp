/*
 * Finds the simulator's install folder. The machine registry value is tried first, read natively
 * on Windows and from the wine prefix's registry elsewhere; the user's setting comes next. A
 * folder counts only when it holds both train.exe and launcher.exe, matched without regard to
 * letter case. When no source gives such a folder, a message says why and the result is empty.
 */
#include "core/rutasimulador.h"

#include "core/settings.h"

#include <QFileInfo>
#include <orvix/pathcase.h>
#include <orvix/wine.h>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace kestrin {

namespace {

const QString installKey =
    QStringLiteral("Software\\Microsoft\\Microsoft Games\\Train Simulator\\1.0");

QString registryValue() {
#ifdef Q_OS_WIN
    const QSettings registry(QStringLiteral("HKEY_LOCAL_MACHINE\\") + installKey,
                             QSettings::NativeFormat);
    return registry.value(QStringLiteral("Path")).toString();
#else
    // A missing or empty value, or one the prefix cannot map to a local path, gives an empty
    // result.
    const QString prefix = orvix::wine::prefix();
    const std::optional<QString> value =
        orvix::wine::machineValue(prefix, installKey, QStringLiteral("Path"));
    if (!value || value->isEmpty()) return {};
    const std::optional<QString> native = orvix::wine::nativePath(prefix, *value);
    return native ? orvix::resolveNoCase(*native) : QString();
#endif
}

// A "/" is added only when the folder ends in neither separator, so file names can be appended
// directly.
QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

bool holdsFile(const QString& folder, const QString& name) {
    const std::optional<QString> found = orvix::findNoCase(withSlash(folder) + name);
    return found && QFileInfo(*found).isFile();
}

} // namespace

QString registryInstallFolder() {
    const QString value = registryValue();
    // An empty value stays empty, so isMstsFolder rejects it before looking at the disk.
    return value.isEmpty() ? QString() : withSlash(orvix::fromDataPath(value));
}

bool isMstsFolder(const QString& folder) {
    return !folder.isEmpty() && holdsFile(folder, QStringLiteral("train.exe")) &&
           holdsFile(folder, QStringLiteral("launcher.exe"));
}

QString rutasimulador(Dialogs& dialogs, QWidget* parent) {
    const QString registry = registryInstallFolder();
    if (isMstsFolder(registry)) return registry;

    // The setting is read only when the registry gives no valid folder. An absent setting and a
    // wrong one get different messages, and both return an empty folder.
    const std::optional<QString> setting = settings::rutamsts();
    if (!setting) {
        // The user may still find the route by hand: say so and let the dialog open.
        dialogs.message(
            parent, {QStringLiteral("No se ha podido determinar la ruta del Train Simulator.\r\n"
                                    "Especifique una ruta en el menú Opciones>Ruta MSTS"),
                     caption(QStringLiteral("Aviso")), Icon::critical, Buttons::ok, Answer::ok});
        return {};
    }
    if (isMstsFolder(*setting)) return *setting;
    dialogs.message(
        parent, {QStringLiteral("La ruta especificada en Opciones > Ruta MSTS es incorrecta.\r\n"
                                "Especifique una correcta al iniciar el programa"),
                 caption(QStringLiteral("Aviso")), Icon::critical, Buttons::ok, Answer::ok});
    return {};
}

} // namespace kestrin
