#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kirt::testing {

// A server a fixture starts ends with the test program, also when the program crashes, is
// stopped by a sanitizer or killed by a time limit before its destructors run: a server left
// behind keeps the test runner's output pipe open and holds its port. The kernel sends it
// SIGTERM when the program goes away; a program gone before the child got that far (the child
// then belongs to another parent) stops the child at once.
inline void endWithTestProgram(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
}

} // namespace kirt::testing
