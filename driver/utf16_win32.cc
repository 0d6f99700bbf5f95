/*
 * Converts text between UTF-8 and UTF-16 through the Windows conversion calls. Each conversion
 * takes two passes: one without an output buffer to learn the length, and one that fills a string
 * of that length. The console variant splits its text into runs, sends the UTF-8 ones through
 * Utf16 and the others through the caller's code page, and joins the parts in order.
 */
#include <windows.h>

#include "driver/utf16.h"
#include "driver/utf8.h"

namespace lumafix {

std::wstring Utf16(std::string_view utf8) {
  // The Windows call fails on a length of zero, so empty text returns before it.
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // The input length is given explicitly, so no terminator is counted in `size` or written.
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), size);
  return wide;
}

std::string Utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(),
                                         static_cast<int>(utf16.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(),
                        static_cast<int>(utf16.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

std::wstring ConsoleUtf16(std::string_view text, unsigned code_page) {
  std::wstring wide;
  for (const TextRun& run : Utf8Runs(text)) {
    if (run.utf8) {
      wide += Utf16(run.bytes);
      continue;
    }
    const int size =
        ::MultiByteToWideChar(code_page, 0, run.bytes.data(),
                              static_cast<int>(run.bytes.size()), nullptr, 0);
    std::wstring part(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(code_page, 0, run.bytes.data(),
                          static_cast<int>(run.bytes.size()), part.data(),
                          size);
    wide += part;
  }
  return wide;
}

}  // namespace lumafix
