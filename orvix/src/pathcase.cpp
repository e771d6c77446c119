#include "orvix/pathcase.h"

#include <QDir>
#include <QFileInfo>

namespace orvix {

namespace {

// The entry of `folder` named `name` in any case; the exact spelling wins, then the first
// in name order so the answer never depends on the order the folder lists.
QString findEntry(const QString& folder, const QString& name) {
    if (QFileInfo::exists(folder + QLatin1Char('/') + name)) return name;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

} // namespace

QString resolvePathCase(const QString& path, const QString& base) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty()) return {};
    if (QDir::isRelativePath(p))
        p = (base.isEmpty() ? QDir::currentPath() : base) + QLatin1Char('/') + p;
    if (QFileInfo::exists(p)) return QDir::cleanPath(p);

    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    for (const QString& part : parts) {
        QString next;
        if (part == u"." || part == u"..") {
            next = part;
        } else {
            next = findEntry(at, part);
            if (next.isEmpty()) return {};
        }
        at = at.endsWith(QLatin1Char('/')) ? at + next : at + QLatin1Char('/') + next;
    }
    return QFileInfo::exists(at) ? QDir::cleanPath(at) : QString();
}

} // namespace orvix
