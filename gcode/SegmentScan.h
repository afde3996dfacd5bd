#pragma once
// Divides a program into toolpath segments.
//
// Every line that holds "(" or "%" anywhere opens a new segment; the lines after it, up to the
// next opening line, extend it. Lines before the first opening line belong to no segment. There
// is no limit on the number of segments.

#include <cstdint>
#include <string>
#include <vector>

#include "gcode/ProgramLines.h"

namespace velmora {

struct CodeSegment {
    std::string FirstLineText;   // the line that opened the segment
    bool Valid = false;          // the entry holds a segment
    std::int32_t FirstLine = 0;  // line indices from 0
    std::int32_t LastLine = 0;
};

// Segment k (numbered from 1) is entry k - 1; every entry a scan gives is valid.
using SegmentTable = std::vector<CodeSegment>;

SegmentTable ScanSegments(ProgramLines lines);

// The segment list's text of a segment: "<FirstLine>-<LastLine> : <FirstLineText>".
std::string SegmentItemText(const CodeSegment& segment);

}  // namespace velmora
