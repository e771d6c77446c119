#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// One function per kestrin-cli subcommand. Each gets the arguments after its name and
// returns the process exit status: 0 success, 1 the work ran but found a problem the
// command describes, 2 usage or I/O errors.
namespace kestrin::cli {

int dump(const QStringList& args);
int save(const QStringList& args);
int shapeInfo(const QStringList& args);
int render(const QStringList& args);
int exportObjects(const QStringList& args);
int check(const QStringList& args);
// Whether the command line asks for a command that draws (it needs a GUI application).
bool needsGui(const QStringList& args);

// Messages go to standard error, UTF-8.
void error(const QString& message);

// Why a shape file cannot be loaded before anything is built from it: the file error of
// the model's info, or the zlib code of a payload that does not expand. Nothing when its
// payload can be read.
std::optional<QString> shapeLoadFailure(const QString& path);
QString expansionFailure(std::int32_t zlibCode);

} // namespace kestrin::cli
