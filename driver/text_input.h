// Text input from a file opened with OpenTextInput: the line reader and file
// items. Both keep their place in the file between calls; nothing left to
// read raises "Input past end of file".
#pragma once

#include <string>
#include <string_view>

#include "driver/files.h"

namespace lumafix {

// Opens an existing file of the directory for reading lines in which every
// byte is text: a NUL is kept, and a Ctrl-Z ends nothing (a game's script,
// which the game itself reads to its last byte); "File not found".
File OpenRawTextInput(const Directory& directory, std::string_view name);

// Text input read from `text` itself, as from a file that holds it.
File OpenTextInputFromText(std::string text);

// Line reader: the next line without its line end. CR LF, a lone CR and a
// lone LF each end a line; NUL bytes are dropped; a Ctrl-Z byte ends the file.
std::string ReadLine(File& file);
// The same into `line`, whose storage is reused.
void ReadLine(File& file, std::string& line);
// The next line, as ReadLine would give it, or false when nothing is left:
// a view into the file's buffer where the line lies whole in plain text
// there, else a copy in `spill`. The view lasts until the next read.
bool NextLine(File& file, std::string_view& line, std::string& spill);
// A line read in pieces, so that no line, however long, is held whole: the
// next piece of the current line, at most `most` bytes (at least 1) of its
// text without its line end, in `piece`, a view that lasts until the next
// read; `ends` tells whether the line ends after it (its line end taken,
// LastLineEnd telling which). An empty line, and the end of a last line
// without a line end, come as an empty piece that ends. False when nothing
// is left.
bool NextLinePiece(File& file, std::size_t most, std::string_view& piece,
                   bool& ends);
// How the line ReadLine, NextLine or NextLinePiece returned last ended.
LineEnd LastLineEnd(File& file);

// File items: items separated by commas or line ends; a text item may be
// quoted.
std::string ReadTextItem(File& file);
// The item's leading number in the number syntax (0 when there is none);
// a value too large for a double raises "Overflow".
double ReadNumberItem(File& file);

}  // namespace lumafix
