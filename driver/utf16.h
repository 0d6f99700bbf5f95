// The program's UTF-8 text and the UTF-16 of the Windows API, converted at
// that border (Windows only).
#pragma once

#include <string>
#include <string_view>

namespace lumafix {

std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

// The program's text for a console whose code page is `code_page`: the
// UTF-8 as it is, the bytes that are not UTF-8 through that code page.
std::wstring ConsoleUtf16(std::string_view text, unsigned code_page);

// The program's text for a file or pipe, as the system's own commands write
// there: each UTF-8 character in the OEM code page, one the page lacks as
// its AsciiStandIn (console.h); bytes that are not UTF-8 (a caption saved
// in that code page) as they are.
std::string OemBytes(std::string_view text);

}  // namespace lumafix
