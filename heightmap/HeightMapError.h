#pragma once
// A height-map file that cannot be used, or a program line that leaves the map: one message that
// names the file and the line or lines at fault ("map.probe, line 7: ..."; two lines for the same
// X-Y probed twice). Front ends show it as it is; nothing is written after one.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

class HeightMapError : public std::runtime_error {
  public:
    // lines: 1-based file lines, in the order named; none for faults of the whole file.
    HeightMapError(std::string file, std::vector<std::int32_t> lines, const std::string& reason);

    const std::string& File() const { return File_; }
    const std::vector<std::int32_t>& Lines() const { return Lines_; }

  private:
    std::string File_;
    std::vector<std::int32_t> Lines_;
};

}  // namespace velmora
