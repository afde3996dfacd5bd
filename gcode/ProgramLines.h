#pragma once
// A program's lines as the reader, the check and the run take them: either a list of strings (an
// edited text) or a list of views into text held elsewhere (a file read in one buffer), never a
// copy of either. The lines it points at must outlive it. A line holds no CR or LF.
//
// It is made implicitly from either list, so that a caller hands over what it has; reading a
// line gives a view, whichever list is behind it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ProgramLines {
  public:
    ProgramLines(const std::vector<std::string>& lines)  // NOLINT: implicit on purpose
        : Strings_(lines.data()), Size_(lines.size()) {}
    ProgramLines(const std::vector<std::string_view>& lines)  // NOLINT: implicit on purpose
        : Views_(lines.data()), Size_(lines.size()) {}

    std::size_t size() const { return Size_; }
    bool empty() const { return Size_ == 0; }
    std::string_view operator[](std::size_t index) const {
        return Strings_ != nullptr ? std::string_view(Strings_[index]) : Views_[index];
    }

  private:
    const std::string* Strings_ = nullptr;
    const std::string_view* Views_ = nullptr;
    std::size_t Size_ = 0;
};

}  // namespace velmora
