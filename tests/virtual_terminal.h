// A terminal of a fixed width for tests, which understands what the console
// and the line editor write: characters, "\b", "\r", "\n" and the cursor
// moves ESC [ n A, B, C, D. Each column holds one character: a UTF-8
// sequence, or a byte that is not UTF-8, as the Windows console shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumafix::testing {

class VirtualTerminal {
 public:
  // A character written into a row's last column leaves the cursor there
  // until the next one when `wraps_late` is set, as terminals do, or moves
  // it on at once, as the Windows console does.
  VirtualTerminal(std::size_t width, bool wraps_late);

  void Write(std::string_view text);
  // Moves `rows` rows down (up when negative) and to the 0-based `column`,
  // as the line editor's move asks.
  void MoveTo(int rows, std::size_t column);
  // The screen's rows, trailing blanks dropped, empty rows at the end too.
  std::vector<std::string> Rows() const;
  std::size_t row() const { return row_; }
  std::size_t column() const { return column_; }

 private:
  void Put(std::string character);
  void Down();
  std::vector<std::string>& Cells();
  void Move(char direction, int n);

  std::size_t width_;
  bool wraps_late_;
  std::vector<std::vector<std::string>> rows_;
  std::size_t row_ = 0, column_ = 0;
  bool pending_ = false;
};

}  // namespace lumafix::testing
