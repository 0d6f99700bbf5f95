// Tells the program's own patch archives from the game's. An archive is the
// program's own when its length is the template's and its directory holds
// exactly one entry, named as the template's palette lump, that lies inside
// the file and covers the palette's bytes: a map pack that happens to have
// the patch archive's length is the game's, and is kept. Where the data
// file's template has no directory at all (a data file made by hand), the
// length alone decides.
#pragma once

#include <string>
#include <string_view>

#include "driver/files.h"

namespace lumafix {

class Directory;
struct GameProfile;

class OwnArchiveTest {
 public:
  enum class By { kShape, kLengthAlone };
  // The test for archives of the profile's length, lump and palette
  // position: kShape for templates as lumafix-mkdat makes them.
  explicit OwnArchiveTest(const GameProfile& profile, By by = By::kShape);
  // The test for the archives made from the profile's template in the open
  // data file: by the length alone when that template has no directory at
  // all (no header, or one whose directory offset and length are 0), else by
  // the shape.
  static OwnArchiveTest ForTemplateIn(File& data, const GameProfile& profile);
  // True when the profile's template in the open data file has a directory
  // that is not a patch archive's: a damaged data file, whose archives the
  // program could not tell from the game's.
  static bool TemplateIsDamaged(File& data, const GameProfile& profile);

  // True for the program's own archive at the system path `path`; a file
  // that cannot be read is not.
  bool IsOwn(const std::string& path) const;
  bool IsOwn(const Directory& directory, std::string_view name) const;

  Position length() const { return length_; }
  bool by_length_alone() const { return by_length_alone_; }

 private:
  // True when the `length_` bytes from `start` of the open `file` have the
  // shape of a patch archive.
  bool HasOwnShape(File& file, Position start) const;
  // True when the profile's template in the open data file starts with
  // "PACK" and its header gives a directory (an offset or a length that is
  // not 0), wherever that lies.
  static bool TemplateHasDirectory(File& data, const GameProfile& profile);

  Position length_ = 0;
  std::string lump_;
  Position palette_offset_ = 0;  // 0-based
  bool by_length_alone_ = false;
};

}  // namespace lumafix
