/*
 * Resolves file paths without regard to case. Backslashes become slashes, a relative path is
 * joined to a base folder, and each component that does not exist as spelled is matched against a
 * lower-cased listing of its folder. NoCasePaths keeps one listing per folder string, so one
 * instance reused across many lookups reads each folder only once. findNoCase and the two-argument
 * resolvePathCase build a fresh cache on every call.
 */
#include "orvix/pathcase.h"

#include <QDir>
#include <QFileInfo>

namespace orvix {

QString fromDataPath(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The cache is keyed by the folder string as given, and a folder's listing is never refreshed, so
// entries created after the first read are not seen.
const QHash<QString, QString>& NoCasePaths::listing(const QString& folder) {
    auto it = listings_.find(folder);
    if (it != listings_.end()) return *it;
    QHash<QString, QString> names;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // insert() replaces, so walking backwards lets the first in name order win.
    for (auto e = entries.crbegin(); e != entries.crend(); ++e)
        names.insert(e->toLower(), *e);
    return *listings_.insert(folder, std::move(names));
}

std::optional<QString> NoCasePaths::find(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    // A path that already exists as typed comes back unchanged, without listing any folder.
    if (QFileInfo::exists(path)) return path;

    const bool absolute = path.startsWith(QLatin1Char('/'));
    QString found = absolute ? QStringLiteral("/") : QString();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = found + part;
        // Components "." and "..", and any component that exists as spelled, pass through as
        // written; only the others are looked up. For example, "data/shapes/a.S", where only a.s
        // exists, is resolved by listing "data/shapes/".
        if (part != u"." && part != u".." && !QFileInfo::exists(next)) {
            const auto& names = listing(found);
            const auto match = names.constFind(part.toLower());
            // A single component with no match makes the whole lookup fail.
            if (match == names.cend()) return std::nullopt;
            next = found + *match;
        }
        found = next;
        if (i + 1 < parts.size()) found += QLatin1Char('/');
    }
    if (path.endsWith(QLatin1Char('/')) && !found.endsWith(QLatin1Char('/')))
        found += QLatin1Char('/');
    return found;
}

std::optional<QString> findNoCase(const QString& path) {
    return NoCasePaths().find(path);
}

QString resolveNoCase(const QString& path) {
    // When the path is not found, resolveNoCase returns the input unchanged, whereas
    // resolvePathCase returns an empty string.
    return findNoCase(path).value_or(path);
}

QString resolvePathCase(const QString& path, const QString& base) {
    NoCasePaths paths;
    return resolvePathCase(path, base, paths);
}

QString resolvePathCase(const QString& path, const QString& base, NoCasePaths& paths) {
    QString p = fromDataPath(path);
    if (p.isEmpty()) return {};
    if (QDir::isRelativePath(p))
        p = (base.isEmpty() ? QDir::currentPath() : base) + QLatin1Char('/') + p;
    const std::optional<QString> found = paths.find(p);
    // cleanPath runs only after resolution, so "." and ".." are removed from the path whose case
    // has already been matched.
    return found ? QDir::cleanPath(*found) : QString();
}

} // namespace orvix
