#pragma once
// How the steps of the program reader refuse a line: they throw LineRefused with the reason, in
// words a user reads, and ProgramReader::Read turns it into a refused reading. It never leaves
// the reader.

#include <string>
#include <utility>

namespace velmora {

class LineRefused {
  public:
    explicit LineRefused(std::string why) : Why(std::move(why)) {}
    std::string Why;
};

}  // namespace velmora
