#pragma once

// The missing-files report: which shape and texture files named by the catalogue the route
// lacks, as the coloured text the comparison dialog shows and saves.

#include "core/rtf.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvix {
class NoCasePaths;
}

namespace kestrin {

// "dd/mm/yyyy hh:mm", every field with its leading zero.
QString reportDate(const QDateTime& when);

// A name holding ".ace" (letter case aside) is a texture; anything else is a shape.
bool isTextureName(QStringView archivo);

// The file an object names: the route's "textures" folder for a texture, else "shapes",
// found letter case aside. Nothing when the route lacks it.
std::optional<QString> routeFile(const QString& routeFolder, const QString& archivo,
                                 orvix::NoCasePaths& paths);

// The names whose file the route lacks, in the order given, repeats kept. Empty names are
// passed over.
QStringList missingFiles(const QStringList& names, const QString& routeFolder);

// The report as the dialog's box holds it: heading, missing files or all found, and the
// closing line, each section a run of its own colour.
using Report = std::vector<rtf::Run>;
Report buildReport(const QStringList& missing, const QString& fileTitle, const QDateTime& when);

// The report's text: the runs one after another, lines ended by CR LF.
QString reportText(const Report& report);

// Saves the report as rich text ("Tahoma" at 10 points, the runs' colours) when the name
// holds ".rtf", letter case aside, else as plain UTF-8 text. The file is replaced in one
// step. Returns the reason when it cannot be written.
std::optional<QString> saveReport(const QString& path, const Report& report);

} // namespace kestrin
