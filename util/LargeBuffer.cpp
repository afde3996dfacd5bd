#include "util/LargeBuffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmora {

namespace {

constexpr std::size_t kSmallest = std::size_t{4} << 20;

#if defined(__linux__)
// Gives the system's advice for the whole pages inside a buffer of at least kSmallest bytes: its
// first and last page may be shared with other blocks.
void AdviseWholePages(const void* data, std::size_t bytes, int advice) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (bytes < kSmallest || pageSize <= 0) {
        return;
    }
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + bytes) / page * page;
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, advice);
    }
}
#endif

}  // namespace

void AdviseLargeBuffer(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    AdviseWholePages(data, bytes, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

void BackLargeBufferNow(const void* data, std::size_t bytes) {
    AdviseLargeBuffer(data, bytes);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
#endif
}

}  // namespace velmora
