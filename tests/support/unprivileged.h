#pragma once
// Permission checks that root would walk past: the check runs in a forked child which, when the
// tests run as root (as CI does), first becomes nobody (uid and gid 65534).
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

constexpr uid_t nobodyId = 65534;

// Hands `path` to nobody when running as root, so that its mode alone decides what the
// unprivileged child may do there.
inline bool GiveToNobody(const std::string& path) {
    return geteuid() != 0 || chown(path.c_str(), nobodyId, nobodyId) == 0;
}

// Runs `check` in the child; it returns what went wrong, nothing when all was as expected (gtest
// assertions made in the child would be lost with it). The result is that text, or why the
// child did not end with exit status 0.
inline std::string RunUnprivileged(const std::function<std::string()>& check) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe to the child";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(channel[0]);
        std::string failure;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobodyId) != 0 || setuid(nobodyId) != 0))
            failure = "could not become nobody";
        else
            failure = check();
        for (size_t sent = 0; sent < failure.size();) {
            const ssize_t written = write(channel[1], failure.data() + sent, failure.size() - sent);
            if (written <= 0) break;
            sent += size_t(written);
        }
        _exit(failure.empty() ? 0 : 1);
    }
    close(channel[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        failure.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "the child was lost";
    if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0 && failure.empty())
        return "the child ended with status " + std::to_string(WEXITSTATUS(status));
    return failure;
}
