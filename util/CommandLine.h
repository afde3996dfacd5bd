#pragma once
// Looks a key up in the program's command-line parameters.
//
// The key may stand anywhere inside a parameter ("-Skew=2.5" holds "skew="); the first parameter
// that holds it wins, and the value is the rest of that parameter behind the key. Unless the
// lookup is case-sensitive, key and parameters are compared with their ASCII letters in upper
// case and the value comes back in upper case too. An empty key, or a key no parameter holds,
// gives an empty value. The parameters do not include the program's own path.

#include <string>
#include <vector>

namespace velmora {

std::string GetCommandLineValue(const std::string& key, bool caseSensitive,
                                const std::vector<std::string>& parameters);

}  // namespace velmora
