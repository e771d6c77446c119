#pragma once

// Running a program as a user runs it, for the suites that test kestrin-cli. A run that does
// not end in time, cannot start or ends by a signal fails the calling test and reads as
// status -1, so a hang or a crash never passes for a successful exit.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kestrin::test {

struct ProgramRun {
    int status = -1;
    QByteArray out, err;
};

struct RunOptions {
    QString workDir; // empty: the test's own
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 60000;
};

inline ProgramRun runProgram(const QString& program, const QStringList& args,
                             const RunOptions& options = {}) {
    QProcess p;
    p.setProcessEnvironment(options.environment);
    if (!options.workDir.isEmpty()) p.setWorkingDirectory(options.workDir);
    const QString command = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    p.start(program, args);
    if (!p.waitForStarted(options.timeoutMs)) {
        ADD_FAILURE() << qPrintable(command)
                      << ": could not start: " << qPrintable(p.errorString());
        return {};
    }
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        ADD_FAILURE() << qPrintable(command) << ": did not finish within " << options.timeoutMs
                      << " ms";
        return {-1, p.readAllStandardOutput(), p.readAllStandardError()};
    }
    ProgramRun run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    if (p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << qPrintable(command) << ": crashed\n" << run.err.constData();
        run.status = -1;
    }
    return run;
}

#ifdef KESTRIN_CLI
inline ProgramRun cli(const QStringList& args, const RunOptions& options = {}) {
    return runProgram(QStringLiteral(KESTRIN_CLI), args, options);
}
#endif

} // namespace kestrin::test
