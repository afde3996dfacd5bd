// The advice for large buffers: whatever the system does with it, the contents stay as they are.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "util/LargeBuffer.h"

namespace velmora {
namespace {

unsigned char Pattern(std::size_t k) {
    return static_cast<unsigned char>((k * 131 + 7) % 251);
}

TEST(AdviseLargeBuffer, LeavesWhatABufferHoldsAndWhatIsWrittenAfter) {
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t offset;  // where the advised range starts in the buffer
        std::size_t length;  // how much of it is advised
    };
    const Case cases[] = {
        {"the whole of a large buffer", 9u << 20, 0, 9u << 20},
        {"a range starting and ending inside pages", 9u << 20, 4097, (6u << 20) + 13},
        {"a buffer under the smallest size", 1u << 20, 0, 1u << 20},
        {"nothing", 4096, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> buffer(c.size);
        // Half written before the advice, half after: both halves must read back.
        for (std::size_t k = 0; k < c.size / 2; ++k) {
            buffer[k] = Pattern(k);
        }
        AdviseLargeBuffer(buffer.data() + c.offset, c.length);
        for (std::size_t k = c.size / 2; k < c.size; ++k) {
            buffer[k] = Pattern(k);
        }
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < c.size; ++k) {
            wrong += buffer[k] != Pattern(k) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace
}  // namespace velmora
