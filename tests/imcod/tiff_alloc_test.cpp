// A program of its own: it replaces the global operator new so that any single request above
// kCap throws, which shows a reader sizing memory by a count before checking it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <tuple>

#include "imcod/tiff.h"
#include "tests/imcod/tiffmake.h"

namespace {

constexpr std::size_t kCap = std::size_t{64} << 20;
std::atomic<std::size_t> largest{0};

}  // namespace

void* operator new(std::size_t n) {
  std::size_t seen = largest.load();
  while (n > seen && !largest.compare_exchange_weak(seen, n)) {
  }
  if (n > kCap) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// GCC cannot see that these frees pair with the malloc of the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace tiffmake;

TEST(TiffReadMemory, CountsTheFileCannotHoldAllocateNothing) {
  // One directory of hand-made entries whose arrays lie past the end of a small file, each
  // declaring gigabytes, in every type an array can have.
  for (auto [tag, type, count] :
       {std::tuple{273u, kByte, 0x98989898u}, std::tuple{279u, kLong, 0x40000000u},
        std::tuple{320u, kShort, 0xFFFFFFFFu}, std::tuple{324u, kLong, 0xFFFFFFFFu}}) {
    Builder le;
    Bytes file{'I', 'I', 42, 0, 8, 0, 0, 0};
    le.Put16(file, 1);
    le.Put16(file, tag);
    le.Put16(file, type);
    le.Put32(file, count);
    le.Put32(file, 8);
    le.Put32(file, 0);
    ScratchDir dir;
    WriteFile(dir / "t.tif", file);
    const int fd = open((dir / "t.tif").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    largest = 0;
    TiffFile tiff;
    tiff.ReadHeader(fd);
    EXPECT_NO_THROW(tiff.ReadIfds(fd)) << "tag " << tag;
    close(fd);
    EXPECT_LE(largest.load(), std::size_t{4096}) << "tag " << tag;
    ASSERT_EQ(tiff.ifds.size(), 1u);
    EXPECT_TRUE(tiff.ifds[0].offsets.empty());
    EXPECT_TRUE(tiff.ifds[0].byteCounts.empty());
    EXPECT_TRUE(tiff.ifds[0].colourMap.empty());
  }
}
