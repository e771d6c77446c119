/*
 * Builds and saves the missing-files report. missingFiles looks up each name under the route's
 * textures or shapes folder through one shared NoCasePaths, so each folder listing is reused
 * across names. buildReport turns the resulting list into coloured runs. reportText joins the runs
 * into plain text, and saveReport picks rich or plain output from the file name and writes through
 * replaceFile.
 */
#include "core/comparacion.h"

#include "core/addresses.h"
#include "core/fileio.h"

#include <orvix/pathcase.h>

namespace kestrin {

namespace {

constexpr rtf::Colour orange{255, 102, 0};
constexpr rtf::Colour red{255, 0, 0};
constexpr rtf::Colour green{0, 128, 0};
constexpr rtf::Colour blue{0, 0, 255};

const QString lineEnd = QStringLiteral("\r\n");

} // namespace

QString reportDate(const QDateTime& when) {
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// A substring test, not a suffix test: "tree.ace.bak" counts as a texture too.
bool isTextureName(QStringView archivo) {
    return archivo.contains(u".ace", Qt::CaseInsensitive);
}

std::optional<QString> routeFile(const QString& routeFolder, const QString& archivo,
                                 orvix::NoCasePaths& paths) {
    // For example, "Arbol.ace" is looked up as "textures/Arbol.ace" under the route folder.
    const QString folder =
        isTextureName(archivo) ? QStringLiteral("textures/") : QStringLiteral("shapes/");
    const QString found = orvix::resolvePathCase(folder + archivo, routeFolder, paths);
    // An empty result from the lookup means the route has no file of that name in any letter case.
    if (found.isEmpty()) return std::nullopt;
    return found;
}

QStringList missingFiles(const QStringList& names, const QString& routeFolder) {
    orvix::NoCasePaths paths; // each folder is listed once for the whole report
    QStringList missing;
    for (const QString& name : names)
        if (!name.isEmpty() && !routeFile(routeFolder, name, paths)) missing.append(name);
    return missing;
}

Report buildReport(const QStringList& missing, const QString& fileTitle, const QDateTime& when) {
    Report report;
    report.push_back({QStringLiteral(" Kestrin 1.0 - Comparación") + lineEnd +
                          QStringLiteral(" Fecha: ") + reportDate(when) + lineEnd +
                          QStringLiteral(" Archivo: ") + fileTitle + lineEnd,
                      orange});
    // The report always holds three runs: the orange heading, then either the green all-found line
    // or the red list, then the blue closing line.
    if (missing.isEmpty()) {
        report.push_back(
            {lineEnd + QStringLiteral(" SE HAN ENCONTRADO TODOS LOS ARCHIVOS") + lineEnd, green});
    } else {
        QString text = lineEnd + QStringLiteral(" NO SE HAN ENCONTRADO LOS SIGUIENTES ARCHIVOS:") +
                       lineEnd + lineEnd;
        for (const QString& name : missing)
            text += u' ' + name + lineEnd;
        report.push_back({text, red});
    }
    report.push_back({lineEnd + QStringLiteral(" Visite ") + authorsSite(), blue});
    return report;
}

QString reportText(const Report& report) {
    QString text;
    for (const rtf::Run& run : report)
        text += run.text;
    return text;
}

std::optional<QString> saveReport(const QString& path, const Report& report) {
    // The name, not the folder, decides: "informes.rtf/notas" is plain text.
    const bool rich =
        QStringView(path).sliced(path.lastIndexOf(u'/') + 1).contains(u".rtf", Qt::CaseInsensitive);
    // Both branches go through replaceFile, so on failure the old file stays as it was and the
    // reason is returned.
    return replaceFile(path, rich ? rtf::document(report, QStringLiteral("Tahoma"), 10)
                                  : reportText(report).toUtf8());
}

} // namespace kestrin
