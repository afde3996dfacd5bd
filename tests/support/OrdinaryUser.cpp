/*
 * Runs a callback without root's rights and returns its text. A process that is not root calls it
 * directly; root forks a child that changes user, writes the text to a pipe and reports by exit
 * status, which the parent turns into text, nothing or an exception.
 */
#include "OrdinaryUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace velmora::test {

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

void GiveToOrdinaryUser(const std::string& path) {
    if (RunsAsRoot() && ::chown(path.c_str(), kNobody, kNobody) != 0) {
        throw std::runtime_error("cannot give " + path + " to nobody");
    }
}

bool BecomeNobody() {
    // Groups and gid go first, because setuid gives up the right to change them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
           ::geteuid() == kNobody;
}

std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& work) {
    if (!RunsAsRoot()) {
        return work();
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork");
    }
    // The child leaves only through _exit here, so it skips the exit handlers and buffered output
    // inherited from the parent.
    if (child == 0) {
        ::close(channel[0]);
        if (!BecomeNobody()) {
            ::_exit(kCannotBecomeNobody);
        }
        std::string text;
        try {
            text = work();
        } catch (const std::exception& error) {
            text = std::string("unexpected exception: ") + error.what();
        }
        std::string_view rest = text;
        while (!rest.empty()) {
            const ssize_t written = ::write(channel[1], rest.data(), rest.size());
            if (written <= 0) {
                ::_exit(1);
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    // The pipe is drained before waitpid: a text larger than its buffer would otherwise block the
    // child while the parent waits.
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeNobody) {
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the unprivileged child did not end normally");
    }
    return text;
}

}  // namespace velmora::test
