// A file written under a temporary name before it takes its place: it is
// deleted when the guard goes out of scope (a failure on the way), unless
// Release was called once it took its place.
#pragma once

#include <string>
#include <utility>

namespace lumafix {

class Directory;

class TemporaryFile {
 public:
  TemporaryFile(Directory& directory, std::string name)
      : directory_(directory), name_(std::move(name)) {}
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& name() const { return name_; }
  void Release() { released_ = true; }

 private:
  Directory& directory_;
  std::string name_;
  bool released_ = false;
};

}  // namespace lumafix
