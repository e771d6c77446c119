#pragma once

// A small writer of rich-text files: one font at one size, text in coloured runs.

#include <QByteArray>
#include <QString>
#include <span>

namespace kestrin::rtf {

struct Colour {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
};

struct Run {
    QString text;
    Colour colour;
};

// The whole file: a font table with `font`, a colour table of the runs' colours, then the
// runs in order. CR LF (or a lone CR or LF) ends a paragraph; characters outside ASCII are
// written as Unicode escapes with a Windows-1252 fallback, so every reader shows them.
QByteArray document(std::span<const Run> runs, const QString& font, int points);

} // namespace kestrin::rtf
