/*
 * Joins and splits paths purely as text, without checking that they exist; the platform layer
 * supplies the separator and the current directory.
 */
#include "driver/path_names.h"

#include "driver/files_platform.h"

namespace lumafix {

namespace {

bool IsSeparator(char c) { return c == '/' || c == platform::kSeparator; }

std::size_t LastSeparator(std::string_view path) {
  // Counts one past the tested character, so the unsigned index can stop at 0 without wrapping.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !IsSeparator(path.back())) {
    path.push_back(platform::kSeparator);
  }
  path.append(name);
  return path;
}

std::string DirectoryPartOf(std::string_view path) {
  const std::size_t last = LastSeparator(path);
  if (last == std::string_view::npos) return "";
  // The root keeps its separator.
  return std::string(path.substr(0, last == 0 ? 1 : last));
}

// A path that ends in a separator has an empty last part, which is why CurrentDirectoryName strips
// trailing separators before calling this.
std::string LastPartOf(std::string_view path) {
  const std::size_t last = LastSeparator(path);
  return std::string(last == std::string_view::npos ? path
                                                    : path.substr(last + 1));
}

std::string CurrentDirectoryName() {
  std::string path = platform::CurrentDirectory();
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  return LastPartOf(path);
}

}  // namespace lumafix
