/*
 * A single forward pass builds the table, whose last entry is the segment still open; a second
 * function turns an entry into its list text.
 */
#include "gcode/SegmentScan.h"

#include "util/ByteScan.h"
#include "util/NumberFormat.h"

namespace velmora {

SegmentTable ScanSegments(ProgramLines lines) {
    SegmentTable segments;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const std::string_view line = lines[j];
        const auto index = static_cast<std::int32_t>(j);
        if (HoldsEitherByte(line, '(', '%')) {
            CodeSegment segment;
            // Copied, so the entry does not depend on the program text staying in memory.
            segment.FirstLineText = std::string(line);
            segment.Valid = true;
            segment.FirstLine = index;
            segment.LastLine = index;
            segments.push_back(std::move(segment));
        } else if (!segments.empty()) {
            segments.back().LastLine = index;
        }
    }
    return segments;
}

std::string SegmentItemText(const CodeSegment& segment) {
    std::string text;
    AppendInt(text, segment.FirstLine);
    text += '-';
    AppendInt(text, segment.LastLine);
    text += " : ";
    text += segment.FirstLineText;
    return text;
}

}  // namespace velmora
