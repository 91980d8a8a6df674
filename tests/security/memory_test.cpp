#include "internal/security/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ordavix::security {
namespace {

TEST(ZeroString, WipesTheWholeStorageAndEmptiesTheText) {
  // Long enough to live on the heap, then shortened: the bytes beyond the
  // current size still hold old contents and must be wiped as well.
  std::string secret(200, 'S');
  secret.resize(50);
  const char* storage = secret.data();
  std::size_t capacity = secret.capacity();
  ASSERT_GE(capacity, 200u);
  ZeroString(&secret);
  EXPECT_TRUE(secret.empty());
  ASSERT_EQ(secret.data(), storage);  // same storage, not a fresh buffer
  std::vector<char> seen(storage, storage + capacity);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '\0'), static_cast<long>(capacity));
}

TEST(ZeroString, ShortTextInPlaceStorage) {
  std::string s = "Anna";
  const char* storage = s.data();
  ZeroString(&s);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.data(), storage);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(storage[i], '\0');
}

TEST(ZeroString, EmptyAndNullAreLeftAlone) {
  std::string empty;
  ZeroString(&empty);
  EXPECT_TRUE(empty.empty());
  ZeroString(nullptr);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
TEST(ForceGC, DISABLED_ReturnsFreedHeapPagesToTheSystem) {}  // the sanitizers bring their own allocator
#else
long residentPages() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident;
}

TEST(ForceGC, ReturnsFreedHeapPagesToTheSystem) {
  // 32 MiB in heap-sized pieces, then a block above them (too large for any
  // free list, too small for its own mapping) so that the ordinary trimming
  // of the heap top cannot give them back by itself.
  std::vector<char*> blocks;
  for (int i = 0; i < 512; ++i) {
    char* b = static_cast<char*>(std::malloc(64 * 1024));
    std::memset(b, 'x', 64 * 1024);
    blocks.push_back(b);
  }
  char* guard = static_cast<char*>(std::malloc(100'000));
  std::memset(guard, 'g', 100'000);
  for (char* b : blocks) std::free(b);
  long before = residentPages();
  ForceGC();
  long after = residentPages();
  std::free(guard);
  long page = ::sysconf(_SC_PAGESIZE);
  EXPECT_GT((before - after) * page, 16L * 1024 * 1024) << before << " -> " << after;
}
#endif

}  // namespace
}  // namespace ordavix::security
