// Children run through /bin/sh scripts that report what they see on the descriptor they are given.
#include "CopyFixtures.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <thread>

using namespace sortena;
using namespace sortena::platform;
using namespace sortena::testing;

namespace {

// The argument list starts with the program's own name, "sh", so the script is the third entry.
// Without a cancel the child simply runs to its end.
ChildResult Shell(const std::string& script, const ChildOptions& options = {}, const CancelSignal* cancel = nullptr)
{
    return RunChild("/bin/sh", {"sh", "-c", script}, options, cancel);
}

// A file for the child's descriptor 3, read back after it ran.
struct Report {
    // Path is declared before Fd and so is ready when open uses it. O_CLOEXEC keeps this
    // descriptor itself out of the child, which is to see the file only as descriptor 3, through
    // OutputFd.
    explicit Report(const TempDir& dir) : Path(dir / "report"), Fd(open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~Report() { close(Fd); }
    std::string Text() const { return ReadFile(Path); }
    std::string Path;
    int Fd;
};

// Signal 0 sends nothing and only checks the id. A child that has ended but was not reaped still
// counts as alive, so false also shows that it was waited for.
bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

TEST(FindProgram, TakesOnlyAbsoluteFoldersOfPath)
{
    TempDir dir;
    WriteFile(dir / "tool", "#!/bin/sh\n");
    chmod((dir / "tool").c_str(), 0755);
    WriteFile(dir / "plain", "not executable");

    {
        // Three entries: a relative one, the test's folder with a slash at its end, and /bin.
        const ScopedVariable path("PATH", "relative:" + dir.Path() + "/:/bin");
        EXPECT_EQ(FindProgram("tool"), dir / "tool");
        EXPECT_EQ(FindProgram("plain"), "");
        EXPECT_EQ(FindProgram("sh"), "/bin/sh");
        EXPECT_EQ(FindProgram("../bin/sh"), "");  // a name with a folder is no program name
    }
    // A program in the current folder is never found through an empty or relative entry.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    {
        const ScopedVariable path("PATH", ":.:/nonexistent");
        EXPECT_EQ(FindProgram("tool"), "");
    }
    // The working folder belongs to the whole process, so later tests would otherwise start in
    // this one.
    ASSERT_EQ(chdir("/"), 0);
}

TEST(RunChild, GivesExitCodeLastErrorLineAndOutput)
{
    TempDir dir;
    Report report(dir);
    ChildOptions options;
    options.OutputFd = report.Fd;
    options.KeepOutput = true;
    // The doubled backslashes leave the escapes to the shell's printf. Standard error ends in "
    // the last one \r\n" and an empty line, so the expected "the last one" needs the empty line
    // passed over and the blanks and carriage return trimmed. Output, in contrast, keeps its
    // newline.
    const ChildResult r =
        Shell("echo out; echo written >&3; echo 'first' >&2; printf '  the last one \\r\\n\\n' >&2; exit 3", options);
    EXPECT_EQ(r.Outcome, ChildOutcome::Exited);
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.LastErrorLine, "the last one");
    EXPECT_EQ(r.Output, "out\n");
    EXPECT_EQ(report.Text(), "written\n");

    EXPECT_TRUE(Shell("exit 0").Succeeded());
    const ChildResult killed = Shell("kill -TERM $$");
    EXPECT_EQ(killed.Outcome, ChildOutcome::Signalled);
    EXPECT_EQ(killed.Signal, SIGTERM);
}

TEST(RunChild, ReportsAProgramThatCannotStart)
{
    TempDir dir;
    WriteFile(dir / "plain", "not executable");
    // A failed start must come back as NotStarted with its errno, not as an exit code that a
    // program could have given itself.
    const ChildResult missing = RunChild(dir / "missing", {"missing"});
    EXPECT_EQ(missing.Outcome, ChildOutcome::NotStarted);
    EXPECT_EQ(missing.Error, ENOENT);
    const ChildResult plain = RunChild(dir / "plain", {"plain"});
    EXPECT_EQ(plain.Outcome, ChildOutcome::NotStarted);
    EXPECT_EQ(plain.Error, EACCES);
}

TEST(RunChild, ChildHasOnlyItsOwnDescriptorsAndGroup)
{
    TempDir dir;
    Report report(dir);
    // A descriptor of ours without close-on-exec, as a library might leave one.
    const int leaked = dup2(report.Fd, 50);
    ASSERT_EQ(leaked, 50);
    ChildOptions options;
    options.OutputFd = report.Fd;
    // The loop strips each /proc path down to its number, so a leaked descriptor would give "0 1 2
    // 3 4 50 ". The fifth field of stat is the process group; splitting at blanks finds it because
    // the name "(sh)" has none. The last read writes a third line only if standard input has one
    // to give.
    const ChildResult r = Shell(
        "f=; for p in /proc/$$/fd/*; do f=\"$f${p##*/} \"; done; echo \"$f\" >&3;"
        "read -r line < /proc/$$/stat; set -- $line; echo \"$$ $5\" >&3; if read -r x; then echo read >&3; fi",
        options);
    close(leaked);
    ASSERT_TRUE(r.Succeeded()) << r.LastErrorLine;
    std::istringstream lines(report.Text());
    std::string fds, group;
    std::getline(lines, fds);
    std::getline(lines, group);
    EXPECT_EQ(fds, "0 1 2 3 4 ") << "4 is the folder the shell lists";
    std::istringstream ids(group);
    std::string pid, pgrp;
    ids >> pid >> pgrp;
    EXPECT_EQ(pid, pgrp) << "the child leads a process group of its own";
    std::string more;
    EXPECT_FALSE(std::getline(lines, more)) << "its standard input is empty, but it read " << more;
}

// A cancel kills the child at once, also one that closed its pipes, and reaps it.
class RunChildCancel : public ::testing::TestWithParam<const char*> {};

TEST_P(RunChildCancel, KillsAndReapsTheChild)
{
    TempDir dir;
    Report report(dir);
    CancelSignal cancel;
    ChildOptions options;
    options.OutputFd = report.Fd;
    // Waits for the child's id in the report, so the cancel meets a child that is surely running.
    std::thread raiser([&] {
        while (report.Text().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel.Raise();
    });
    // exec keeps the process id, so the id reported by the shell is also that of sleep.
    const ChildResult r = Shell(std::string(GetParam()) + "; echo $$ >&3; exec sleep 60", options, &cancel);
    raiser.join();
    EXPECT_EQ(r.Outcome, ChildOutcome::Cancelled);
    const pid_t pid = static_cast<pid_t>(std::stol(report.Text()));
    EXPECT_FALSE(Alive(pid));

    // Once raised, the cancel stops a child before it starts.
    EXPECT_EQ(Shell("exit 0", {}, &cancel).Outcome, ChildOutcome::Cancelled);
}

// "true" leaves both pipes open; the other script closes them, so their end comes long before the
// child's and cannot stand for it.
INSTANTIATE_TEST_SUITE_P(Pipes, RunChildCancel, ::testing::Values("true", "exec 1>&- 2>&-"),
                         [](const auto& info) { return info.index == 0 ? "Open" : "Closed"; });

// The cancel raised by a signal handler, as sortena-copy's SIGINT and SIGTERM raise it.
TEST(RunChild, CancelRaisedFromASignalHandler)
{
    // Static, so that the handler lambda can reach it without a capture; only a lambda without
    // captures converts to the plain function pointer in sa_handler.
    static CancelSignal* target = nullptr;
    CancelSignal cancel;
    target = &cancel;
    struct sigaction action {};
    action.sa_handler = [](int) { target->Raise(); };
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    const pid_t self = getpid();
    std::thread signaller([self] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(self, SIGUSR1);
    });
    const ChildResult r = Shell("exec sleep 60", {}, &cancel);
    // The signal must have been sent before the old action returns, since SIGUSR1 ends the process
    // by default. The handler in turn must be gone before cancel, which target points to, leaves
    // scope.
    signaller.join();
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(r.Outcome, ChildOutcome::Cancelled);
}
