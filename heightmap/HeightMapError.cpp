/*
 * Builds the one text that what() returns, while the object keeps name and lines apart for callers
 * that want them separately.
 */
#include "heightmap/HeightMapError.h"

#include <utility>

#include "util/NumberFormat.h"

namespace velmora {
namespace {

std::string MessageOf(const std::string& file, const std::vector<std::int32_t>& lines,
                      const std::string& reason) {
    std::string text = file;
    if (!lines.empty()) {
        text += lines.size() == 1 ? ", line " : ", lines ";
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k > 0) {
                text += k + 1 == lines.size() ? " and " : ", ";
            }
            AppendInt(text, lines[k]);
        }
    }
    text += ": ";
    text += reason;
    return text;
}

}  // namespace

// The base class is built first, so the message is made before file and lines are moved into the
// members.
HeightMapError::HeightMapError(std::string file, std::vector<std::int32_t> lines, const std::string& reason)
    : std::runtime_error(MessageOf(file, lines, reason)), File_(std::move(file)), Lines_(std::move(lines)) {}

}  // namespace velmora
