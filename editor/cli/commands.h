#pragma once

#include <QStringList>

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

} // namespace kestrin::cli
