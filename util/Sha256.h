#pragma once
// SHA-256 of a byte string, as 64 lower-case hexadecimal digits.
//
// The output header records which height-map file a program was warped with; the digest lets a
// user prove it was this file and not another of the same name. Any bytes are accepted, of any
// length; nothing is refused.

#include <string>
#include <string_view>

namespace velmora {

std::string Sha256Hex(std::string_view bytes);

}  // namespace velmora
