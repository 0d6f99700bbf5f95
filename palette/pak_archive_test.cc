/*
 * Checks the bounds of lump reads against a small archive built in a temporary directory. The
 * entry found by FindLump gives LumpReader its range, and each refused read is compared by its
 * whole message.
 */
#include "palette/pak_archive.h"

#include <gtest/gtest.h>

#include "tests/test_helpers.h"

namespace lumafix {
namespace {

using lumafix::testing::TempDir;
using lumafix::testing::WriteFile;

// Gives the words of the refusal, or "no refusal" when the read goes through, so a read that
// wrongly succeeds fails the comparison.
std::string ErrorOf(LumpReader& lump, std::uint64_t offset, std::size_t count) {
  try {
    lump.Read(offset, count);
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return "no refusal";
}

// A lump is read at offsets inside it, up to its last byte and no further.
TEST(LumpReaderTest, ReadsInsideItsLumpOnly) {
  TempDir dir;
  WriteFile("pak0.pak", BuildPak({{"a", "first"}, {"b", "0123456789"}}));
  const PakEntry entry = FindLump("pak0.pak", "b");
  LumpReader lump("pak0.pak", entry);
  EXPECT_EQ(lump.length(), 10u);
  EXPECT_EQ(lump.Read(3, 4), "3456");
  EXPECT_EQ(lump.Read(0, 10), "0123456789");
  // An empty read may start right at the end, since 10 + 0 does not pass the length.
  EXPECT_EQ(lump.Read(10, 0), "");
  EXPECT_EQ(ErrorOf(lump, 7, 4),
            "pak0.pak: a read of 4 bytes at 7 lies outside its lump of 10 "
            "bytes");
  // Offset plus count wraps round to 1 in 64 bits, so a bounds check that simply adds the two
  // would let this read through.
  EXPECT_EQ(ErrorOf(lump, 0xFFFFFFFFFFFFFFFFull, 2),
            "pak0.pak: a read of 2 bytes at 18446744073709551615 lies outside "
            "its lump of 10 bytes");
  EXPECT_EQ(ReadLumpBytes("pak0.pak", entry, 4), "0123");
  // The last argument is an upper limit: asking for 40 bytes of a 10 byte lump gives all 10 and no
  // refusal.
  EXPECT_EQ(ReadLumpBytes("pak0.pak", entry, 40), "0123456789");
  EXPECT_THROW(LumpReader("pak9.pak", entry), Refusal);
}

}  // namespace
}  // namespace lumafix
