/*
 * Plays terminal output into a grid of cells, so that the resulting screen can be read back as
 * text. Write splits its input into cursor sequences, control characters and printable characters,
 * which Move, Down and Put apply to a shared cursor. The grid grows as the cursor moves down, and
 * Rows turns it into strings.
 */
#include "tests/virtual_terminal.h"

#include <algorithm>

#include "driver/utf8.h"

namespace lumafix::testing {

VirtualTerminal::VirtualTerminal(std::size_t width, bool wraps_late)
    : width_(width), wraps_late_(wraps_late), rows_(1) {}

void VirtualTerminal::Write(std::string_view text) {
  while (!text.empty()) {
    if (text[0] == '\x1b') {
      // The number starts at index 2, after ESC and the bracket: in ESC[12C the letter is at 4 and
      // n is 12. A sequence must be complete within one call and carry a number.
      const std::size_t end = text.find_first_of("ABCD", 2);
      const int n = std::stoi(std::string(text.substr(2, end - 2)));
      Move(text[end], n);
      text.remove_prefix(end + 1);
      continue;
    }
    const char c = text[0];
    if (c == '\b') {
      if (column_ > 0 && !pending_) --column_;
      pending_ = false;
      text.remove_prefix(1);
    } else if (c == '\r') {
      column_ = 0;
      pending_ = false;
      text.remove_prefix(1);
    } else if (c == '\n') {
      Down();
      pending_ = false;
      text.remove_prefix(1);
    } else {
      const std::size_t length = CharacterLength(text);
      Put(std::string(text.substr(0, length)));
      text.remove_prefix(length);
    }
  }
}

// Rows are relative but the column is absolute, because the carriage return comes before the move
// right.
void VirtualTerminal::MoveTo(int rows, std::size_t column) {
  if (rows < 0) Move('A', -rows);
  if (rows > 0) Move('B', rows);
  Write("\r");
  if (column > 0) Move('C', static_cast<int>(column));
}

std::vector<std::string> VirtualTerminal::Rows() const {
  std::vector<std::string> rows;
  for (const auto& cells : rows_) {
    std::string row;
    for (const std::string& cell : cells) row += cell.empty() ? " " : cell;
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

void VirtualTerminal::Put(std::string character) {
  if (pending_) {
    Down();
    column_ = 0;
    pending_ = false;
  }
  Cells()[column_] = std::move(character);
  // At width 80, a character put in column 79 either leaves the cursor there with the wrap pending
  // until the next character, or wraps at once.
  if (column_ + 1 < width_) {
    ++column_;
  } else if (wraps_late_) {
    pending_ = true;
  } else {
    Down();
    column_ = 0;
  }
}

void VirtualTerminal::Down() {
  ++row_;
  if (row_ >= rows_.size()) rows_.resize(row_ + 1);
}

std::vector<std::string>& VirtualTerminal::Cells() {
  if (rows_[row_].size() < width_) rows_[row_].resize(width_);
  return rows_[row_];
}

void VirtualTerminal::Move(char direction, int n) {
  pending_ = false;
  switch (direction) {
    case 'A':
      // Upward and sideways moves stop at the edges, while moving down adds rows. At width 80, 10
      // right from column 75 ends at 79.
      row_ -= std::min<std::size_t>(row_, static_cast<std::size_t>(n));
      break;
    case 'B':
      for (int i = 0; i < n; ++i) Down();
      break;
    case 'C':
      column_ = std::min(width_ - 1, column_ + static_cast<std::size_t>(n));
      break;
    default:
      column_ -= std::min<std::size_t>(column_, static_cast<std::size_t>(n));
      break;
  }
}

}  // namespace lumafix::testing
