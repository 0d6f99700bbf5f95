// An open file, the value every file operation takes (files.h,
// text_input.h, system_paths.h), and how a line ends. What it holds is
// file_state.h's, which defines its members.
#pragma once

#include <memory>

namespace lumafix {

// How a line ended: read by the line reader, or asked of the line writer.
enum class LineEnd { kNone, kCrLf, kCr, kLf };

// An open file. It closes itself when it goes out of scope (without
// reporting a failure; call CloseFile to have one reported).
class File {
 public:
  File();
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  ~File();

  struct State;

 private:
  friend State* StateOf(File&);
  friend File MakeFile(std::unique_ptr<State>);
  std::unique_ptr<State> state_;
};

}  // namespace lumafix
