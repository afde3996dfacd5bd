/*
 * Finds a value by plain substring search over the parameters in order, folding case on copies so
 * that the caller's strings stay as they are.
 */
#include "util/CommandLine.h"

namespace velmora {
namespace {

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

}  // namespace

std::string GetCommandLineValue(const std::string& key, bool caseSensitive,
                                const std::vector<std::string>& parameters) {
    // An empty key would be found at position 0 of the first parameter and return it whole.
    if (key.empty()) {
        return {};
    }
    const std::string wanted = caseSensitive ? key : AsciiUpper(key);
    for (const std::string& parameter : parameters) {
        const std::string text = caseSensitive ? parameter : AsciiUpper(parameter);
        const std::size_t at = text.find(wanted);
        if (at != std::string::npos) {
            return text.substr(at + wanted.size());
        }
    }
    return {};
}

}  // namespace velmora
