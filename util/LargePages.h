#pragma once
// Asks the system to back a large buffer that is about to be written with large (2 MB) pages.
//
// In: the start and size in bytes of memory that is allocated but not yet written. Only the whole
// 2 MB pages inside it are advised; a buffer smaller than one is left alone. It is advice: where
// the system has no such pages, or declines, nothing changes, and nothing is reported. The contents
// and the buffer's ownership are never touched.

#include <cstddef>

namespace velmora {

void AdviseLargePages(void* data, std::size_t bytes);

}  // namespace velmora
