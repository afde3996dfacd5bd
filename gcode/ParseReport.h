#pragma once
// The report of how one typed line parses and rebuilds, as the Testing page shows it.
//
// One line per word ("<letter> Text : <word text> "), then one line per decoded value in use
// (X, Y, Z, I, J "%.4f", the line number "%d", F "%.0f"; the G number has none), then
// "Rebuilt Line : " and the rebuilt text. Lines are separated by CR LF; the last has no break.

#include <string>
#include <string_view>

namespace velmora {

std::string ParseReport(std::string_view text);

}  // namespace velmora
