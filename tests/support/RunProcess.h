#pragma once
// Runs a program with arguments (no shell in between) and collects what it printed.

#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

struct ProcessResult {
    int ExitStatus = -1;  // -1 when it did not exit normally
    std::string Out;
    std::string Err;
};

// workingFolder empty: the test's own. Standard input is empty.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder = {});

// The same, run as an ordinary user (see support/OrdinaryUser.h): as root, the program runs as
// nobody. Nothing when root cannot become nobody. The program is opened before the change of
// user, so nobody need not be able to reach the build folder; the working folder must be its.
std::optional<ProcessResult> RunProcessAsOrdinaryUser(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      const std::string& workingFolder = {});

// A fresh private folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return Path_; }
    std::string File(const std::string& name) const { return Path_ + "/" + name; }

  private:
    std::string Path_;
};

}  // namespace velmora::test
