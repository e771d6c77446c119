/*
 * Helpers for the requests handed to Dialogs: the shared caption, the error box, and turning the
 * editor's pipe-separated filter strings into the choosers' form.
 */
#include "core/dialogs.h"

#include <QStringList>

namespace kestrin {

QString caption(const QString& kind) {
    return QStringLiteral("Kestrin 1.0 - ") + kind;
}

MessageRequest errorMessage(const QString& text) {
    return {text, caption(QStringLiteral("Error")), Icon::critical, Buttons::ok, Answer::ok};
}

QStringList nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps through description/pattern pairs. A trailing description with no pattern is dropped:
    // "A|*.a|B" gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

} // namespace kestrin
