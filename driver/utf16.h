// The program's UTF-8 text and the UTF-16 of the Windows API, converted at
// that border (Windows only).
#pragma once

#include <string>
#include <string_view>

namespace lumafix {

std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

}  // namespace lumafix
