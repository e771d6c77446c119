// shape-info and render: a shape file loaded by the library as the editor's preview loads it.

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/output.h"

#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <orvix/sfModel.h>

namespace kestrin::cli {

namespace {

// The folder the preview looks in for textures not found beside the shape.
const QString kTextureSearchPath = QStringLiteral("..\\textures\\");

void appendNumber(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendFloats(std::string& out, std::initializer_list<float> values) {
    out += '[';
    bool first = true;
    for (const float v : values) {
        if (!first) out += ", ";
        first = false;
        appendNumber(out, v);
    }
    out += ']';
}

std::string shapeJson(const orvix::sfModel& m) {
    std::string out = "{\"info\": ";
    appendJsonString(out, m.info());
    out += ", \"numLODs\": " + std::to_string(m.numLODs()) + ", \"lods\": [";
    for (int lod = 1; lod <= m.numLODs(); ++lod) {
        if (lod > 1) out += ", ";
        out += "{\"range\": ";
        appendNumber(out, m.lodRange(lod));
        out += ", \"polys\": " + std::to_string(m.lodPolys(lod)) +
               ", \"prims\": " + std::to_string(m.lodPrims(lod)) + "}";
    }
    float x, y, z, r;
    m.getSphere(x, y, z, r);
    out += "], \"sphere\": ";
    appendFloats(out, {x, y, z, r});
    out += ", \"bbox\": ";
    float b[6];
    if (m.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], 0) == 0)
        appendFloats(out, {b[0], b[1], b[2], b[3], b[4], b[5]});
    else
        out += "null"; // no LOD to measure
    out += ", \"textures\": [";
    for (int i = 0; i < m.nTextures(); ++i) {
        QString name, format;
        std::int32_t w = 0, h = 0;
        bool loaded = false;
        m.getTexInfo(i, name, format, w, h, loaded);
        if (i > 0) out += ", ";
        out += "{\"name\": ";
        appendJsonString(out, name);
        out += ", \"format\": ";
        appendJsonString(out, format);
        out += ", \"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) +
               ", \"loaded\": " + (loaded ? "true" : "false") + "}";
    }
    out += "], \"frames\": " + std::to_string(m.animationFrames()) +
           ", \"fps\": " + std::to_string(m.animationRate()) + "}\n";
    return out;
}

} // namespace

std::optional<QString> shapeLoadFailure(const QString& path) {
    orvix::sfModel m;
    std::vector<std::uint8_t> payload;
    const std::int32_t read = m.readFile(path, payload);
    if (read > 0) return m.info();
    if (read < 0) return expansionFailure(read);
    return std::nullopt;
}

QString expansionFailure(std::int32_t zlibCode) {
    return QStringLiteral("el contenido comprimido no se puede expandir (zlib %1)").arg(zlibCode);
}

int shapeInfo(const QStringList& args) {
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        error(QStringLiteral("uso: kestrin-cli shape-info FILE.s"));
        return 2;
    }
    const QString path = QFileInfo(args[0]).absoluteFilePath();
    orvix::sfModel m;
    m.setTextureSearchPath(kTextureSearchPath);
    // A payload that does not expand leaves info empty; it is still a failed load.
    std::vector<std::uint8_t> payload;
    const std::int32_t read = m.readFile(path, payload);
    payload = {};
    if (read == 0) m.setFileName(path);
    writeOutput(shapeJson(m));
    if (read < 0) {
        error(QStringLiteral("%1: %2").arg(args[0], expansionFailure(read)));
        return 1;
    }
    return m.info().isEmpty() ? 0 : 1;
}

} // namespace kestrin::cli
