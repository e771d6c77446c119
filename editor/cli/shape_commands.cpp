// shape-info and render: a shape file loaded by the library as the editor's preview loads it.

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/output.h"
#include "core/shapecheck.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <orvix/sfModel.h>

namespace kestrin::cli {

namespace {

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

// `file` leads the object when given (several files in one run).
std::string shapeJson(const orvix::sfModel& m, const QString* file) {
    std::string out = "{";
    if (file) {
        out += "\"file\": ";
        appendJsonString(out, *file);
        out += ", ";
    }
    out += "\"info\": ";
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

// One shape: its JSON line, and its exit status.
int shapeInfoFile(const QString& given, bool named) {
    const QString path = QFileInfo(given).absoluteFilePath();
    orvix::sfModel m;
    m.setTextureSearchPath(previewTextureSearchPath.toString());
    // A payload that does not expand leaves info empty; it is still a failed load.
    std::vector<std::uint8_t> payload;
    const std::int32_t read = m.readFile(path, payload);
    payload = {};
    if (read == 0) m.setFileName(path);
    writeOutput(shapeJson(m, named ? &given : nullptr));
    if (read < 0) {
        finishOutput(); // the line first, then what went wrong with it
        error(QStringLiteral("%1: %2").arg(given, expansionFailure(read)));
        return 1;
    }
    return m.info().isEmpty() ? 0 : 1;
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

// One line per file in the order given, every file loaded in this one process; with several
// files each line names its file, and the status is the worst of theirs.
int shapeInfo(const QStringList& args) {
    if (args.isEmpty() || std::any_of(args.begin(), args.end(), [](const QString& a) {
            return a.startsWith(QLatin1String("--"));
        })) {
        error(QStringLiteral("uso: kestrin-cli shape-info FILE.s..."));
        return 2;
    }
    int status = 0;
    for (const QString& file : args)
        status = std::max(status, shapeInfoFile(file, args.size() > 1));
    return status;
}

} // namespace kestrin::cli
