#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrin {

// Reads a whole file. Empty result and the reason in `error` when it cannot be read.
std::optional<QByteArray> readWholeFile(const QString& path, QString* error = nullptr);

// Replaces `path` with `bytes` in one step: the bytes go to a file beside it, are flushed to
// disk and then renamed over it, so the destination is never half written. A destination
// that exists but is not writable is refused. Returns the reason on failure.
std::optional<QString> replaceFile(const QString& path, const QByteArray& bytes);

} // namespace kestrin
