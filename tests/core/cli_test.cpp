/*
 * Runs the built kestrin-cli as a user would and checks its output and exit status. dump prints
 * one JSON object per row, save writes the file the editor writes, and statuses 0, 1 and 2
 * separate success, an input without its header line, and a usage or I/O failure. A second half
 * starts the program through posix_spawn, giving it raw-byte arguments, its own TMPDIR and a
 * chosen standard output. It then interrupts or kills the program and checks which kestrin-cli-*
 * scratch folders remain. The shared runner is checked too, so a hang or a crash cannot read as
 * success.
 */
#include "program_run.h"
#include "testutil.h"

#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kestrin::test::cli;
using kestrin::test::ProgramRun;
using kestrin::test::utf16File;

namespace {

// Each test gets its own temporary folder to hold inputs and outputs.
class CliTest : public ::testing::Test {
protected:
    // Writes `bytes` under the fixture's folder and returns the path, for use as a program
    // argument.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

// The input is UTF-16 through utf16File, while the output is UTF-8, so é appears as bytes C3 A9.
// Rows come in file-name order, b.s before zé.s, not in file order. The A.s block's "Class
// no-parenthesis" lacks the parenthesised form, so that block is skipped and only reported on
// standard error. Fields the file does not give print their defaults: "0" for each flag and a
// single space for surtidor. The description keeps its backslash, inner quotes and tab, escaped
// for JSON.
TEST_F(CliTest, DumpPrintsOneJsonObjectPerRowInNameOrder) {
    const QString path = write(
        "a.ref",
        utf16File(QString::fromUtf16(
            u"SIMISA@@@@@@@@@@JINX0r1t______\r\n"
            u"Static (\r\n\tFileName ( z\u00E9.s )\r\n\tDescription ( \"a \\ \"q\" \t\" )\r\n)\r\n"
            u"Static (\r\n\tFileName ( A.s )\r\n\tClass no-parenthesis\r\n)\r\n"
            u"Hazard (\r\n\tFileName ( b.s )\r\n)\r\n")));
    const ProgramRun r = cli({"dump", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out,
        QByteArray(
            "{\"tipo\":\"Hazard\",\"archivo\":\"b.s\",\"clase\":\"\",\"descripcion\":\"\","
            "\"sombra\":\"\","
            "\"alineacion\":\"\",\"animacion\":\"0\",\"ocolisionable\":\"0\",\"nodirlight\":\"0\","
            "\"storematrix\":\"0\",\"tunnelentrance\":\"0\",\"surtidor\":\" \"}\n"
            "{\"tipo\":\"Static\",\"archivo\":\"z\xC3\xA9.s\",\"clase\":\"\",\"descripcion\":"
            "\"a \\\\ \\\"q\\\" \\t\",\"sombra\":\"\",\"alineacion\":\"\",\"animacion\":\"0\","
            "\"ocolisionable\":\"0\",\"nodirlight\":\"0\",\"storematrix\":\"0\",\"tunnelentrance\":"
            "\"0\","
            "\"surtidor\":\" \"}\n"));
    EXPECT_TRUE(r.err.contains("Static (")) << r.err.toStdString(); // the skipped block
}

// An input without the header line gives 1, with nothing on standard output and a reason on
// standard error. A missing file, a missing file argument and an unknown command give 2; --help
// and --version give 0.
TEST_F(CliTest, ExitStatuses) {
    const QString noHeader = write("n.ref", "Static (\r\n)\r\n");
    const ProgramRun missing = cli({"dump", noHeader});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_FALSE(missing.err.isEmpty());

    EXPECT_EQ(cli({"dump", dir.filePath("none.ref")}).status, 2);
    EXPECT_EQ(cli({"dump"}).status, 2);
    EXPECT_EQ(cli({"frobnicate"}).status, 2);
    EXPECT_EQ(cli({"--help"}).status, 0);
    EXPECT_EQ(cli({"--version"}).status, 0);
}

// With more than one file, each file's rows follow a {"ref": path} line. That line is printed even
// for a file that yields no rows or cannot be read, and one file alone prints its rows only. The
// status is the highest of all files: 1 with 0 gives 1, and 2, 1 and 0 give 2.
TEST_F(CliTest, DumpOfSeveralFilesNamesEachAndKeepsTheWorstStatus) {
    const QString good = write("g.ref", "SIMISA@@@@@@@@@@JINX0r1t______\r\n"
                                        "Static (\r\n\tFileName ( x.s )\r\n)\r\n");
    const QString noHeader = write("n.ref", "Static (\r\n)\r\n");
    const QString none = dir.filePath("none.ref");
    const QByteArray row = "{\"tipo\":\"Static\",\"archivo\":\"x.s\",\"clase\":\"\","
                           "\"descripcion\":\"\",\"sombra\":\"\",\"alineacion\":\"\","
                           "\"animacion\":\"0\",\"ocolisionable\":\"0\",\"nodirlight\":\"0\","
                           "\"storematrix\":\"0\",\"tunnelentrance\":\"0\",\"surtidor\":\" \"}\n";
    const auto named = [](const QString& path) { return "{\"ref\":\"" + path.toUtf8() + "\"}\n"; };

    struct Case {
        const char* name;
        QStringList files;
        int status;
        QByteArray out;
    };
    const Case cases[] = {
        {"one file keeps the plain output", {good}, 0, row},
        {"two good files", {good, good}, 0, named(good) + row + named(good) + row},
        {"a file without header", {noHeader, good}, 1, named(noHeader) + named(good) + row},
        {"an unreadable file does not stop the rest",
         {none, noHeader, good},
         2,
         named(none) + named(noHeader) + named(good) + row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = cli(QStringList{"dump"} + c.files);
        EXPECT_EQ(r.status, c.status) << r.err.constData();
        EXPECT_EQ(r.out, c.out);
    }
}

// The input is single-byte and has no blank lines. The output is UTF-16, with a blank line after
// the header and after each block. A destination in a missing folder gives 2.
TEST_F(CliTest, SaveWritesWhatTheEditorWrites) {
    const QString in = write("in.ref", "SIMISA@@@@@@@@@@JINX0r1t______\r\nStatic (\r\n"
                                       "\tFileName ( x.s )\r\n)\r\n");
    const QString out = dir.filePath("out.ref");
    EXPECT_EQ(cli({"save", in, out}).status, 0);
    // Reads the destination afresh on each call, empty if it cannot be opened, so the later
    // comparison sees the file as it stands after the failed save.
    const auto contents = [&out] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray written = contents();
    EXPECT_EQ(written, utf16File("SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n"
                                 "Static (\r\n\tFileName ( x.s )\r\n)\r\n\r\n"));
    EXPECT_EQ(cli({"save", in, dir.filePath("no/such/folder/out.ref")}).status, 2);

    // An input without the header line reads nothing: the destination is left alone.
    const QString noHeader = write("n.ref", "Static (\r\n)\r\n");
    EXPECT_EQ(cli({"save", noHeader, out}).status, 1);
    EXPECT_EQ(contents(), written);
}

// The runner the suites share: a program that hangs or crashes fails the test instead of
// reading as a clean exit.
TEST(ProgramRunner, HangsAndCrashesFailTheTest) {
    using kestrin::test::runProgram;
    // EXPECT_NONFATAL_FAILURE passes only if the wrapped code adds a failure with the given text,
    // so runProgram's own ADD_FAILURE is what gets checked. A 300 ms limit on a 30 s sleep makes
    // runProgram kill it and return -1. Designated initialisation keeps the other RunOptions
    // defaults.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(runProgram("/bin/sleep", {"30"}, {.timeoutMs = 300}).status, -1),
        "did not finish within 300 ms");
    // The shell kills itself with SIGSEGV, an abnormal exit, which reads as -1.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(runProgram("/bin/sh", {"-c", "kill -SEGV $$"}).status, -1),
                            "crashed");
    EXPECT_NONFATAL_FAILURE(runProgram("/no/such/program", {}), "could not start");
    // An ordinary non-zero exit passes through unchanged and fails nothing.
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "exit 3"}).status, 3);
}

// --- Hostile input and interruption -------------------------------------------------------

namespace {

// Starts kestrin-cli with arguments given as raw bytes (names need not be UTF-8), the
// temporary folder set to `tmp`, and standard output on `out`.
pid_t spawnCli(const std::vector<std::string>& args, const QString& tmp, int out) {
    // argv[0] is the program's path, followed by the given arguments as unchanged bytes.
    std::vector<std::string> strings = {KESTRIN_CLI};
    strings.insert(strings.end(), args.begin(), args.end());
    // argv and env point into `strings` and `envStrings`, which stay alive until posix_spawn has
    // handed them to the child.
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    // TMPDIR goes first and any inherited TMPDIR is dropped, so the child sees a single value.
    std::vector<std::string> envStrings = {"TMPDIR=" + tmp.toStdString()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) envStrings.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& s : envStrings)
        env.push_back(s.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, `out` becomes standard output; standard error is inherited.
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    pid_t pid = -1;
    // posix_spawn reports failure through its return value, not errno. Returning -1 lets the
    // caller's ASSERT_GT on the pid stop the test.
    const int rc = posix_spawn(&pid, KESTRIN_CLI, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The wait status of a process, waiting at most a minute.
int waitFor(pid_t pid) {
    // Polls every 10 ms with WNOHANG, so 6000 rounds make a minute. A process still running after
    // that is killed and waited for without limit, so it is reaped before the test goes on.
    for (int i = 0; i < 6000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        QThread::msleep(10);
    }
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << "kestrin-cli did not end";
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The kestrin-cli-* folders directly inside `tmp`, which these tests treat as the program's
// scratch folders.
QStringList scratchFolders(const QString& tmp) {
    return QDir(tmp).entryList({"kestrin-cli-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A REF file whose dump is far larger than a pipe holds.
QByteArray largeRef() {
    // Each of the 20000 blocks dumps as a JSON line of about two hundred bytes. That gives
    // megabytes of output, far beyond a pipe's capacity and beyond the 16 KiB file system used
    // below.
    QString text = QStringLiteral("SIMISA@@@@@@@@@@JINX0r1t______\r\n");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Static (\r\n\tFileName ( o%1.s )\r\n)\r\n").arg(i);
    return utf16File(text);
}

} // namespace

// /dev/full fails every write with ENOSPC. For dump, --help and --version alike, the program must
// end normally rather than by a signal, with status 2 and the system's ENOSPC message on standard
// error.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAnIoError) {
    const QString ref = write("a.ref", "SIMISA@@@@@@@@@@JINX0r1t______\r\nStatic (\r\n"
                                       "\tFileName ( x.s )\r\n)\r\n");
    for (const QStringList& args :
         {QStringList{"dump", ref}, QStringList{"--help"}, QStringList{"--version"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(KESTRIN_CLI), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardError().contains(std::strerror(ENOSPC)));
    }
}

TEST_F(CliTest, InterruptedCommandsLeaveNoScratchFolder) {
    const QString tmp = dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const std::string ref = write("large.ref", largeRef()).toStdString();

    // Standard output is a pipe nobody reads: the command blocks once it is full, or is
    // still loading, when the signal comes.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A fresh pipe is made for each signal. The parent closes its write end at once, so only
        // the child holds one, and the read end is never read.
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t pid = spawnCli({"dump", ref}, tmp, pipe[1]);
        ::close(pipe[1]);
        ASSERT_GT(pid, 0);
        // Wait for the catalogue's lock: the folder exists a moment before the command has
        // armed its cleanup, and a loaded machine can stretch that moment.
        const auto working = [&] {
            const QStringList folders = scratchFolders(tmp);
            return folders.size() == 1 &&
                   QFileInfo::exists(QDir(tmp).filePath(folders[0] + "/kestrin.dre.lock"));
        };
        // Waits up to 3000 rounds of 10 ms, 30 s in all, for exactly one scratch folder holding
        // its lock file.
        for (int i = 0; i < 3000 && !working(); ++i)
            QThread::msleep(10);
        ASSERT_TRUE(working());
        ::kill(pid, signal);
        const int status = waitFor(pid);
        ::close(pipe[0]);
        // The status must show death by that very signal, not an exit, and the folder must be
        // gone.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(scratchFolders(tmp).isEmpty());
    }

    // A reader that goes early ends the command by SIGPIPE.
    kestrin::test::RunOptions inTmp;
    inTmp.environment.insert("TMPDIR", tmp);
    const ProgramRun shell = kestrin::test::runProgram(
        "/bin/sh",
        {"-c", QStringLiteral("'%1' dump '%2' | head -1")
                   .arg(QStringLiteral(KESTRIN_CLI), QString::fromStdString(ref))},
        inTmp);
    EXPECT_EQ(shell.out.count('\n'), 1);
    EXPECT_TRUE(scratchFolders(tmp).isEmpty());

    // A command killed outright leaves its folder; the next command removes it, but not the
    // folder of a command that still runs.
    const QString running = QDir(tmp).filePath("kestrin-cli-living");
    ASSERT_TRUE(QDir().mkpath(running));
    QLockFile held(QDir(running).filePath("kestrin.dre.lock"));
    // tryLock(0) takes the lock without waiting.
    ASSERT_TRUE(held.tryLock(0));
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t killed = spawnCli({"dump", ref}, tmp, pipe[1]);
    ::close(pipe[1]);
    ASSERT_GT(killed, 0);
    // True once the spawned command's own folder, any other folder with a lock file, has appeared.
    const auto abandoned = [&] {
        for (const QString& f : scratchFolders(tmp))
            if (f != "kestrin-cli-living" &&
                QFileInfo::exists(QDir(tmp).filePath(f + "/kestrin.dre.lock")))
                return true;
        return false;
    };
    for (int i = 0; i < 3000 && !abandoned(); ++i)
        QThread::msleep(10);
    ::kill(killed, SIGKILL);
    waitFor(killed);
    ::close(pipe[0]);
    ASSERT_EQ(scratchFolders(tmp).size(), 2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    // A complete dump to /dev/null must exit 0, remove the killed command's folder and leave the
    // held one alone.
    EXPECT_EQ(WEXITSTATUS(waitFor(spawnCli({"dump", ref}, tmp, devNull))), 0);
    ::close(devNull);
    EXPECT_EQ(scratchFolders(tmp), QStringList{"kestrin-cli-living"});
}

// The symlink's name carries a lone byte that is not valid UTF-8. Reading through it with dump,
// and writing to a name made from it with save, must both give status 2. The folder's listing must
// be the same before and after.
TEST_F(CliTest, NamesThatAreNotUtf8AreRefusedNotRenamed) {
    const QString ref = write("a.ref", "SIMISA@@@@@@@@@@JINX0r1t______\r\nStatic (\r\n"
                                       "\tFileName ( x.s )\r\n)\r\n");
    // encodeName gives the folder path in its local 8-bit form, so the raw byte can be appended to
    // it.
    const std::string latin1 = QFile::encodeName(dir.path()).toStdString() + "/lat\xe9n.ref";
    ASSERT_EQ(::symlink(QFile::encodeName(ref).constData(), latin1.c_str()), 0);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System);
    const int devNull = ::open("/dev/null", O_WRONLY);
    const std::vector<std::vector<std::string>> commands = {
        {"dump", latin1}, {"save", ref.toStdString(), latin1 + ".out"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const int status = waitFor(spawnCli(args, dir.path(), devNull));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    }
    ::close(devNull);
    // Nothing was written, under that name or another.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), before);
    ::unlink(latin1.c_str()); // a name the folder's removal cannot reach
}

// unshare -r -m gives the shell a user namespace mapped to root and its own mount namespace, where
// a 16 KiB tmpfs can be mounted; exit 99 marks a failed mount. exec makes the program's status the
// command's status. Saving largeRef's contents cannot fit, so the save must end with 2 and the
// system's ENOSPC message. Where this cannot be set up, the test is skipped.
TEST_F(CliTest, AFullDiskKeepsTheSystemsReason) {
    // A small file system of its own, where the user may mount one.
    const QString in = write("large.ref", largeRef());
    const QString full = dir.filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    QProcess p;
    p.start("unshare", {"-rm", "sh", "-c",
                        QStringLiteral("mount -t tmpfs -o size=16k tmpfs '%1' || exit 99; "
                                       "exec '%2' save '%3' '%1/out.ref'")
                            .arg(full, QStringLiteral(KESTRIN_CLI), in)});
    ASSERT_TRUE(p.waitForFinished(60000));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() == 99 ||
        p.error() == QProcess::FailedToStart)
        GTEST_SKIP() << "no file system of our own here";
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains(std::strerror(ENOSPC)));
}
