// What the fuzz targets share: a scratch directory that is the current one,
// a console that swallows everything, and a way to put the input in a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumafix::fuzz {

// Makes a scratch directory the current one (once) and installs a console
// that shows nothing and answers nothing.
void EnterScratchDirectory();

// Writes the bytes to `name` in the scratch directory.
void WriteInput(const std::string& name, const std::uint8_t* data,
                std::size_t size);

// Removes every file of the scratch directory.
void ClearScratchDirectory();

// Stops the process with a message: a property of the target does not hold.
[[noreturn]] void Broken(const char* what);

}  // namespace lumafix::fuzz
