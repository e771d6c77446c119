#pragma once

// The deeper check of a route: every shape that is present is loaded as the preview loads
// it, and each texture it asks for that the preview's search does not find is listed, as is
// each shape that does not load.

#include "core/progress.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kestrin {

// Where the preview looks for a texture not found beside its shape.
inline constexpr QStringView previewTextureSearchPath = u"..\\textures\\";

struct ShapeFinding {
    QString archivo; // the shape's name as the catalogue holds it
    QString detail;  // the texture's name as the shape writes it, or why the load failed
    bool operator==(const ShapeFinding&) const = default;
};

// Loads each present shape among `names` once (textures are looked for, not decoded), in
// the order given. The progress bar counts the names.
std::vector<ShapeFinding> checkShapes(const QStringList& names, const QString& routeFolder,
                                      ProgressStatus* progress = nullptr);

// The findings as a section after the report: a blank line, a heading, a blank line and
// one line per finding (" shape: detail"), or a line saying that all is well.
QString shapeFindingsText(const std::vector<ShapeFinding>& findings);

} // namespace kestrin
