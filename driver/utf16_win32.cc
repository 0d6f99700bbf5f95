#include <windows.h>

#include "driver/console.h"
#include "driver/utf16.h"
#include "driver/utf8.h"

namespace lumafix {

std::wstring Utf16(std::string_view utf8) {
  // The API fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  // The length is passed explicitly, so the count includes no terminating NUL: the three bytes E2
  // 82 AC give 1.
  const int size = ::MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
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
  // With code page 1252, an "n", the byte E9 and an "e" come as three runs, and only the middle
  // one goes through that page, giving é.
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

std::string OemBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const TextRun& run : Utf8Runs(text)) {
    std::string_view rest = run.bytes;
    if (!run.utf8) {
      bytes += rest;
      continue;
    }
    while (!rest.empty()) {
      const std::size_t length = CharacterLength(rest);
      const std::string_view character = rest.substr(0, length);
      rest.remove_prefix(length);
      // Within a UTF-8 run a length of 1 means ASCII, which is copied as it is.
      if (length == 1) {
        bytes += character;
        continue;
      }
      // A character the page lacks may come back as a look-alike of the
      // system's choosing (or "?"): only a byte that reads back as the
      // character itself is taken, and any other gets the program's own
      // stand-in, the same on every system.
      const std::wstring wide = Utf16(character);
      char mapped[8];
      const int size = ::WideCharToMultiByte(
          CP_OEMCP, 0, wide.data(), static_cast<int>(wide.size()), mapped,
          sizeof mapped, nullptr, nullptr);
      wchar_t back[4];
      const int back_size =
          size > 0 ? ::MultiByteToWideChar(CP_OEMCP, 0, mapped, size, back, 4)
                   : 0;
      if (back_size > 0 &&
          std::wstring_view(back, static_cast<std::size_t>(back_size)) ==
              wide) {
        bytes.append(mapped, static_cast<std::size_t>(size));
      } else {
        bytes += AsciiStandIn(character);
      }
    }
  }
  return bytes;
}

}  // namespace lumafix
