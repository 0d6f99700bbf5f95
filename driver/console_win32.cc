// The console on Windows: colours, clearing and the line editor through the
// console API when both standard handles are the console; plain bytes with
// echoed answers when either is redirected, exactly as on other systems.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "driver/console.h"
#include "driver/line_input.h"
#include "driver/process.h"
#include "driver/utf16.h"

namespace lumafix {

namespace {

// The console's own colours and input mode, read at the start and given
// back at every end. Each flag is set while its saved value is good.
WORD saved_attributes = 0;
DWORD saved_input_mode = 0;
volatile LONG output_saved = 0;
volatile LONG input_saved = 0;
// Set once the program has changed the console's colours.
volatile LONG coloured = 0;
volatile LONG break_pending = 0;

// The colours go back for what is written from now on, and for the cells
// after the cursor, which the program's clearing painted in its colours:
// else the shell's later text stands in strips of its own colours on the
// program's blue.
void RestoreConsole() {
  if (output_saved != 0) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::SetConsoleTextAttribute(output, saved_attributes);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output, &info) != 0) {
      const auto width = static_cast<std::size_t>(info.dwSize.X);
      const CellRange cells = CellsGivenBackTheirColours(
          coloured != 0, width, static_cast<std::size_t>(info.dwSize.Y),
          static_cast<std::size_t>(info.dwCursorPosition.X),
          static_cast<std::size_t>(info.dwCursorPosition.Y));
      if (cells.count > 0) {
        const COORD first{static_cast<SHORT>(cells.first % width),
                          static_cast<SHORT>(cells.first / width)};
        DWORD done = 0;
        ::FillConsoleOutputAttribute(output, saved_attributes,
                                     static_cast<DWORD>(cells.count), first,
                                     &done);
      }
    }
  }
  if (input_saved != 0) {
    ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), saved_input_mode);
  }
}

// Ctrl-C reaches a console program as an event on a thread of its own (under
// wine always, on Windows while the console's processed input is on). At a
// question it is a key like any other: it is put into the input so that the
// line editor reads it. Anywhere else, and for closing the console, the
// console is given back before the program ends.
BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT && break_pending == 1) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.uChar.UnicodeChar = 3;
    DWORD written = 0;
    ::WriteConsoleInputW(::GetStdHandle(STD_INPUT_HANDLE), &record, 1,
                         &written);
    return TRUE;
  }
  RestoreConsole();
  return FALSE;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

// Text for the console: UTF-8 as UTF-16, and bytes that are not UTF-8 (a
// caption saved in the console's old code page) through that code page.
void WriteConsoleText(HANDLE handle, std::string_view text) {
  const std::wstring wide = ConsoleUtf16(text, ::GetConsoleOutputCP());
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const DWORD piece =
        static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    if (::WriteConsoleW(handle, wide.data() + done, piece, &written, nullptr) ==
            0 ||
        written == 0) {
      return;  // nowhere left to show it
    }
    done += written;
  }
}

void WriteAll(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()),
                    &written, nullptr) == 0 ||
        written == 0) {
      return;  // nowhere left to show it
    }
    text.remove_prefix(written);
  }
}

// The columns of the console `handle` writes to (its buffer's width, where
// it wraps), or 0 where it is a file or pipe.
std::size_t ConsoleColumns(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!IsConsole(handle) || ::GetConsoleScreenBufferInfo(handle, &info) == 0) {
    return 0;
  }
  return static_cast<std::size_t>(info.dwSize.X);
}

// Writes the lines of `text` ("\n" ends one): on a console as characters,
// each line end as CR LF but after a line that filled its row (the console
// has gone on to the next row by itself, and a line end would leave an
// empty one); to a file or pipe in the OEM code page, with CR LF.
void WriteLines(HANDLE handle, std::string_view text) {
  if (!IsConsole(handle)) {
    std::string lines;
    for (const char c : text) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    WriteAll(handle, OemBytes(lines));
    return;
  }
  for (;;) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    WriteConsoleText(handle, line);
    if (end == std::string_view::npos) return;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const bool wrapped = !line.empty() &&
                         ::GetConsoleScreenBufferInfo(handle, &info) != 0 &&
                         info.dwCursorPosition.X == 0;
    if (!wrapped) WriteConsoleText(handle, "\r\n");
    text.remove_prefix(end + 1);
  }
}

class Win32ConsoleDevice : public ConsoleDevice {
 public:
  Win32ConsoleDevice()
      : input_(::GetStdHandle(STD_INPUT_HANDLE)),
        output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        in_console_(IsConsole(input_)),
        out_console_(IsConsole(output_)) {
    // Answers piped in still leave the console's colours to give back.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (out_console_ && ::GetConsoleScreenBufferInfo(output_, &info) != 0) {
      saved_attributes = info.wAttributes;
      output_saved = 1;
    }
    if (in_console_ && ::GetConsoleMode(input_, &saved_input_mode) != 0) {
      input_saved = 1;
    }
    own_console_ = in_console_ && out_console_ && ConsoleIsTheProgramsOwn();
    ::SetConsoleCtrlHandler(OnControl, TRUE);
  }

  // A console shows the characters; a redirection gets them in the OEM
  // code page, as the system's own commands write there.
  void Write(std::string_view text) override {
    if (out_console_) {
      WriteConsoleText(output_, text);
    } else {
      WriteAll(output_, OemBytes(text));
    }
  }

  void SetColour(int foreground, int background) override {
    if (!out_console_) return;
    coloured = 1;
    ::SetConsoleTextAttribute(
        output_,
        static_cast<WORD>((foreground & 15) | ((background & 7) << 4)));
  }

  void Clear() override {
    if (!out_console_) return;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output_, &info) == 0) return;
    const DWORD cells =
        static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    const COORD home{0, 0};
    ::FillConsoleOutputCharacterW(output_, L' ', cells, home, &done);
    ::FillConsoleOutputAttribute(output_, info.wAttributes, cells, home, &done);
    ::SetConsoleCursorPosition(output_, home);
  }

  TypedLine ReadLine(std::size_t max_bytes, std::size_t) override {
    if (in_console_ && out_console_) return EditConsoleLine(max_bytes);
    return ReadRedirectedLine([&](char& byte) { return ReadByte(byte); },
                              [&](std::string_view text) { Write(text); },
                              max_bytes);
  }

  bool IsTerminal() const override { return out_console_; }

  // The console goes on to the next row as soon as a character fills a
  // row's last column: its cursor then stands in the first.
  bool WrappedAtRowEnd() const override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return out_console_ && ::GetConsoleScreenBufferInfo(output_, &info) != 0 &&
           info.dwCursorPosition.X == 0;
  }

  bool IsInteractive() const override { return in_console_ && out_console_; }

  void WaitForKey() override {
    ::Sleep(300);
    ::FlushConsoleInputBuffer(input_);
    KeyMode keys(input_);
    NextKeyEvent();
    waited_ = true;
  }

  void Finish() override {
    RestoreConsole();
    // A console of its own closes with the program: keep what it shows
    // until the player has read it.
    if (own_console_ && !waited_) {
      Write("\r\nPress any key to close this window");
      WaitForKey();
      RestoreConsole();
    }
  }

  void WriteDiagnostic(std::string_view lines) override {
    WriteLines(::GetStdHandle(STD_ERROR_HANDLE), std::string(lines) + "\n");
  }

  std::size_t DiagnosticColumns() const override {
    return ConsoleColumns(::GetStdHandle(STD_ERROR_HANDLE));
  }

 private:
  // The console's input as single key events: no line input, no echo, and
  // Ctrl-C as a key.
  class KeyMode {
   public:
    explicit KeyMode(HANDLE input) : input_(input) {
      ::SetConsoleMode(input_, ENABLE_EXTENDED_FLAGS);
      break_pending = 1;
    }
    ~KeyMode() {
      break_pending = 0;
      ::SetConsoleMode(input_, saved_input_mode);
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

   private:
    HANDLE input_;
  };

  bool ReadByte(char& byte) {
    if (next_ == buffer_.size()) {
      buffer_.resize(4096);
      DWORD got = 0;
      if (::ReadFile(input_, buffer_.data(), static_cast<DWORD>(buffer_.size()),
                     &got, nullptr) == 0) {
        got = 0;
      }
      buffer_.resize(got);
      next_ = 0;
      if (buffer_.empty()) return false;
    }
    byte = buffer_[next_++];
    return true;
  }

  // The next key pressed; a key event with kEndOfInput when the console's
  // input cannot be read.
  Key NextKeyEvent() {
    for (;;) {
      INPUT_RECORD record{};
      DWORD got = 0;
      if (::ReadConsoleInputW(input_, &record, 1, &got) == 0 || got == 0) {
        return {Key::Kind::kEndOfInput};
      }
      if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
        continue;
      }
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      switch (key.wVirtualKeyCode) {
        case VK_RETURN:
          return {Key::Kind::kEnter};
        case VK_BACK:
          return {Key::Kind::kBackspace};
        case VK_LEFT:
          return {Key::Kind::kLeft};
        case VK_RIGHT:
          return {Key::Kind::kRight};
        case VK_HOME:
          return {Key::Kind::kHome};
        case VK_END:
          return {Key::Kind::kEnd};
        default:
          break;
      }
      const wchar_t c = key.uChar.UnicodeChar;
      if (c == 3) return {Key::Kind::kBreak};
      if (c == L'\r') return {Key::Kind::kEnter};
      if (c == 0) continue;  // a shift or other key without a character
      // A character beyond the first plane comes as two halves.
      if (c >= 0xD800 && c <= 0xDBFF) {
        high_surrogate_ = c;
        continue;
      }
      std::wstring character(1, c);
      if (c >= 0xDC00 && c <= 0xDFFF) {
        if (high_surrogate_ == 0) continue;
        character.insert(character.begin(), high_surrogate_);
      }
      high_surrogate_ = 0;
      return {Key::Kind::kCharacter, Utf8(character)};
    }
  }

  TypedLine EditConsoleLine(std::size_t max_bytes) {
    KeyMode keys(input_);
    EditScreen screen;
    screen.write = [&](std::string_view text) { Write(text); };
    // The console moves its cursor itself, and wraps a line as soon as a
    // character fills a row's last column.
    screen.move = [&](int rows, std::size_t column) {
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (::GetConsoleScreenBufferInfo(output_, &info) == 0) return;
      COORD to{static_cast<SHORT>(column),
               static_cast<SHORT>(info.dwCursorPosition.Y + rows)};
      ::SetConsoleCursorPosition(output_, to);
    };
    screen.wraps_late = false;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output_, &info) != 0) {
      screen.width = static_cast<std::size_t>(info.dwSize.X);
      screen.start_column = static_cast<std::size_t>(info.dwCursorPosition.X);
    }
    return EditLine([&] { return NextKeyEvent(); }, screen, max_bytes);
  }

  const HANDLE input_;
  const HANDLE output_;
  const bool in_console_;
  const bool out_console_;
  bool own_console_ = false;
  bool waited_ = false;
  std::string buffer_;
  std::size_t next_ = 0;
  wchar_t high_surrogate_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleDevice> MakeSystemConsoleDevice() {
  return std::make_unique<Win32ConsoleDevice>();
}

void WriteToStandardStream(StandardStream stream, std::string_view text) {
  const HANDLE handle = ::GetStdHandle(
      stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  // Bytes written to a console would be shown in its code page (a "·" as
  // "Â·" in code page 437): it is given the characters instead.
  WriteLines(handle, BreakLines(text, ConsoleColumns(handle)));
}

}  // namespace lumafix
