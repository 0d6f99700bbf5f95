#include "driver/path_names.h"

#include <gtest/gtest.h>

#include <string>

namespace lumafix {
namespace {

TEST(PathNamesTest, JoinedWithTheSystemsSeparator) {
#ifdef _WIN32
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  // The directory, the name, the path joined, and the directory part of
  // that path again.
  struct Case {
    std::string directory, name, joined, part;
  } cases[] = {
      {"", "CONFIG.CFG", "CONFIG.CFG", ""},
      {"..", "REF_GL.DLL", ".." + sep + "REF_GL.DLL", ".."},
      {"games/id1", "pak0.pak", "games/id1" + sep + "pak0.pak", "games/id1"},
      {"games/id1/", "pak0.pak", "games/id1/pak0.pak", "games/id1"},
      {"/", "x", "/x", "/"},
#ifdef _WIN32
      // A "\\?\" path takes "/" literally: only "\" separates there.
      {"\\\\?\\C:\\Games\\Quake 2\\baseq2", "PAK0.PAK",
       "\\\\?\\C:\\Games\\Quake 2\\baseq2\\PAK0.PAK",
       "\\\\?\\C:\\Games\\Quake 2\\baseq2"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.directory, c.name), c.joined) << c.directory;
    EXPECT_EQ(DirectoryPartOf(c.joined), c.part) << c.joined;
    EXPECT_EQ(LastPartOf(c.joined), c.name) << c.joined;
  }
}

}  // namespace
}  // namespace lumafix
