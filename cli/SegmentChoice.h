#pragma once
// Which segments a command-line warp ticks: "all", "none", or a list of segment numbers from 1
// and ranges such as "1,3-5". A malformed list, or a number past the program's last segment,
// throws CliError.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velmora::cli {

class SegmentChoice {
  public:
    explicit SegmentChoice(const std::string& text);

    // The tick of each of segmentCount segments, segment k at index k - 1. Throws CliError when
    // the list names a segment the program does not have.
    std::vector<bool> Ticks(std::size_t segmentCount) const;

  private:
    bool All_ = false;
    std::vector<std::pair<std::size_t, std::size_t>> Ranges_;  // inclusive, from 1
};

}  // namespace velmora::cli
