#pragma once
// Running a piece of a test as an ordinary user, for what root may do and others may not (write
// a read-only file). The tests run as root in CI; there the piece runs in a forked child that
// first becomes the user nobody (uid and gid 65534).

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace velmora::test {

inline constexpr uid_t kNobody = 65534;
// A forked child's exit status when it could not become nobody.
inline constexpr int kCannotBecomeNobody = 125;

// True when this process is root and a piece run by AsOrdinaryUser becomes nobody.
bool RunsAsRoot();

// Makes path belong to the user a piece runs as (nobody when this process is root; already the
// case otherwise), so that the piece may write into that folder or file as its owner.
void GiveToOrdinaryUser(const std::string& path);

// Runs work as an ordinary user and returns what it returned: in this process when it is not
// root; as root, in a forked child that becomes nobody first and hands the text back through a
// pipe. Nothing when root cannot become nobody; the caller then skips with a message.
std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& work);

// For use in a forked child only: becomes nobody, with no supplementary groups. False when the
// process may not.
bool BecomeNobody();

}  // namespace velmora::test
