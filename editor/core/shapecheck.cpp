/*
 * Checks a route's shapes by loading each one as the preview does, gathering (name, detail)
 * findings, and renders the findings as report text. checkShapes resolves each name to a file
 * once. It shares one NoCasePaths cache between that path lookup and the texture lookup, and
 * passes each new file to checkShape. checkShape adds a finding for a failed load or for each
 * texture that is not found.
 */
#include "core/shapecheck.h"

#include "core/comparacion.h"

#include <QSet>
#include <orvix/pathcase.h>
#include <orvix/sfModel.h>

namespace kestrin {

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// Loads one shape and adds what is wrong with it.
void checkShape(const QString& archivo, const QString& path, orvix::NoCasePaths& paths,
                std::vector<ShapeFinding>& findings) {
    orvix::sfModel model;
    model.setLoadAceFiles(false);
    model.setTextureSearchPath(previewTextureSearchPath.toString());
    model.setFileName(path);
    // Non-empty info after the load means the load failed: that text becomes the finding and no
    // texture is examined.
    if (!model.info().isEmpty()) {
        findings.push_back({archivo, model.info()});
        return;
    }
    // The file is read again only when no LOD came out. A negative result from the read is
    // reported as a zlib code, and any other non-zero result reports the model's info.
    if (model.numLODs() == 0) {
        // A compressed payload that does not expand leaves info empty and no model.
        std::vector<std::uint8_t> payload;
        const std::int32_t read = model.readFile(path, payload);
        if (read != 0) {
            findings.push_back({archivo, read < 0
                                             ? QStringLiteral("el contenido comprimido no se puede "
                                                              "expandir (zlib %1)")
                                                   .arg(read)
                                             : model.info()});
            return;
        }
    }
    QSet<QString> asked;
    for (std::int32_t i = 0; i < model.nTextures(); ++i) {
        QString name, format;
        std::int32_t width = 0, height = 0;
        bool loaded = false;
        model.getTexInfo(i, name, format, width, height, loaded);
        // Images that no texture uses have no name: the preview never loads them.
        if (name.isEmpty() || asked.contains(name.toLower())) continue;
        asked.insert(name.toLower());
        if (model.findTexture(name, &paths).isEmpty()) findings.push_back({archivo, name});
    }
}

} // namespace

std::vector<ShapeFinding> checkShapes(const QStringList& names, const QString& routeFolder,
                                      ProgressStatus* progress) {
    orvix::NoCasePaths paths;
    QSet<QString> loaded;
    std::vector<ShapeFinding> findings;
    if (progress) {
        progress->setValue(0);
        progress->setMaximum(int(names.size()));
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The bar moves on every name, skipped ones included, so it ends at the maximum set above.
        if (progress) progress->setValue(int(i + 1));
        const QString& name = names[i];
        if (name.isEmpty() || isTextureName(name)) continue;
        const std::optional<QString> path = routeFile(routeFolder, name, paths);
        // Two names that resolve to the same file are loaded only once, and a name with no file is
        // skipped without a finding.
        if (!path || loaded.contains(*path)) continue;
        loaded.insert(*path);
        checkShape(name, *path, paths, findings);
    }
    return findings;
}

QString shapeFindingsText(const std::vector<ShapeFinding>& findings) {
    if (findings.empty())
        return lineEnd + lineEnd +
               QStringLiteral(" TODAS LAS FORMAS SE CARGAN Y SE HAN ENCONTRADO "
                              "SUS TEXTURAS") +
               lineEnd;
    QString text = lineEnd + lineEnd +
                   QStringLiteral(" TEXTURAS NO ENCONTRADAS Y FORMAS QUE NO SE CARGAN:") + lineEnd +
                   lineEnd;
    for (const ShapeFinding& f : findings)
        text += u' ' + f.archivo + QStringLiteral(": ") + f.detail + lineEnd;
    return text;
}

} // namespace kestrin
