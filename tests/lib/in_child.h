// Checks that must run in a process of their own: as the user nobody (file
// permissions hold for anyone but root, and the tests run as root in CI), or
// where a crash must be reported rather than end the test program.
#pragma once

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace toriv::test_support {

// Runs body in a child process and returns what it reported: "" when all
// its checks held. The child ends with _exit, so nothing of it outlives the
// call, and a crash in it is reported, not fatal to the test program.
inline std::string in_child(const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        const std::string report = body();
        if (!report.empty() && write(fds[1], report.data(), report.size()) < 0)
            _exit(3);
        _exit(report.empty() ? 0 : 1);
    }
    close(fds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        report += " child killed by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0 && report.empty())
        report = "child failed with status " + std::to_string(WEXITSTATUS(status));
    return report;
}

// The same, the child having given up root for the user nobody first (a
// child of a program not run as root stays who it is).
inline std::string as_nobody(const std::function<std::string()> &body)
{
    return in_child([&] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return std::string("cannot become nobody: ") + std::strerror(errno);
        return body();
    });
}

} // namespace toriv::test_support
