#pragma once
// Advice for a large buffer about to be filled for the first time (a program's bytes, its list of
// lines): where the system has huge pages (Linux), it is asked to back the buffer with them, so
// that writing tens of megabytes takes a few page faults instead of thousands. It is advice only:
// contents and results never change. A buffer under 4 MiB, or on another system, is left alone,
// and a refusal of the advice is not an error.

#include <cstddef>

namespace velmora {

void AdviseLargeBuffer(const void* data, std::size_t bytes);

// The same advice, and the buffer backed by memory now, in one request to the system (Linux):
// where every first write to a page traps on its own (notably in virtual machines), filling a
// buffer of hundreds of megabytes page by page costs many times what the request does. Advice
// only, as above; a buffer under 4 MiB is left to be backed page by page as it is written.
void BackLargeBufferNow(const void* data, std::size_t bytes);

}  // namespace velmora
