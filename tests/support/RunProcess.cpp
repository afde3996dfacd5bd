/*
 * Starts a program with its standard streams redirected, waits for it to end and returns its exit
 * status with the two texts it printed. The output goes to files in a TemporaryFolder rather than
 * through pipes, so the child cannot block on a full pipe while the parent only waits. The files
 * are read after the wait, and the folder goes when the function returns. The usual way is
 * posix_spawn; as root the code forks by hand, because the change of user has to happen between
 * fork and exec.
 */
#include "support/RunProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/OrdinaryUser.h"

extern char** environ;

namespace velmora::test {
namespace {

std::string ReadAll(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pointers borrow the strings' own storage, so program and arguments must outlive the start of
// the child. "/bin/ls" with {"-l"} gives "/bin/ls", "-l" and the null that exec needs as the end
// mark.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Gives the raw wait status, which callers must decode with WIFEXITED and WEXITSTATUS. The call is
// repeated because a handled signal can interrupt it before the child ends.
int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    Path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // The overload with an error code reports a failed removal without throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder) {
    const TemporaryFolder capture;
    const std::string outFile = capture.File("out");
    const std::string errFile = capture.File("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order added, so the capture files are opened before the child
    // changes folder.
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    std::vector<char*> argv = ArgumentVector(program, arguments);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno, hence the comparison with 0.
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const int status = WaitFor(pid);
    ProcessResult result;
    // A program that exits with 3 gives 3; one ended by a signal gives -1.
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadAll(outFile);
    result.Err = ReadAll(errFile);
    return result;
}

std::optional<ProcessResult> RunProcessAsOrdinaryUser(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      const std::string& workingFolder) {
    if (!RunsAsRoot()) {
        return RunProcess(program, arguments, workingFolder);
    }
    const TemporaryFolder capture;
    const std::string outFile = capture.File("out");
    const std::string errFile = capture.File("err");
    // Opened by root, so that nobody needs no right on the build folder or on the capture folder.
    const int programFd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const auto closeAll = [&] {
        for (const int fd : {programFd, in, out, err}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    if (programFd < 0 || in < 0 || out < 0 || err < 0) {
        closeAll();
        throw std::runtime_error("cannot prepare to start " + program);
    }
    std::vector<char*> argv = ArgumentVector(program, arguments);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Streams and folder are set up while still root, since nobody may lack the rights. The
        // child leaves through _exit, which skips the exit handlers and buffered output copied
        // from the parent.
        if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0 ||
            (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)) {
            ::_exit(127);
        }
        if (!BecomeNobody()) {
            ::_exit(kCannotBecomeNobody);
        }
        ::fexecve(programFd, argv.data(), environ);
        ::_exit(127);
    }
    // Also reached when fork failed, so the descriptors are closed before the throw.
    closeAll();
    if (pid < 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const int status = WaitFor(pid);
    // The exit status is the child's only way to report this, so the value is reserved: it yields
    // nothing instead of a result.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBecomeNobody) {
        return std::nullopt;
    }
    ProcessResult result;
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadAll(outFile);
    result.Err = ReadAll(errFile);
    return result;
}

}  // namespace velmora::test
