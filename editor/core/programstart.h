#pragma once

// Starting another program (the external viewer) without a shell and without waiting for it.

#include <QString>
#include <QStringList>

namespace kestrin {

struct Launch {
    QString program;
    QStringList arguments;
    bool operator==(const Launch&) const = default;
};

// How to start `program` on files: each file is one argument, blanks and all. A Windows
// program (".exe") goes through `wine` when this system is not Windows and `wine` is given
// (its path, empty when it is not installed); the files are then named by the prefix's drive
// letters when a drive holds them.
Launch launchOnFiles(const QString& program, const QStringList& files, const QString& wine);

// The path of `wine` on the PATH, empty when there is none.
QString wineOnPath();

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // True when the program could be started.
    virtual bool start(const Launch& launch) = 0;
};

// The real thing: QProcess::startDetached.
class DetachedStarter final : public ProgramStarter {
public:
    bool start(const Launch& launch) override;
};

} // namespace kestrin
