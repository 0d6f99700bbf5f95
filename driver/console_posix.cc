// The console on POSIX: ANSI colours and a raw-mode line editor on a
// terminal; plain text with echoed answers when redirected.
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/console.h"
#include "driver/line_input.h"
#include "driver/utf8.h"

namespace lumafix {

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere left to show it
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The columns of the terminal `fd` is, or 0 where it is no terminal; 80
// for a terminal that does not tell.
std::size_t TerminalColumns(int fd) {
  if (::isatty(fd) != 1) return 0;
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

// The terminal's own mode while a RawMode is active, for a signal handler.
termios saved_mode{};
volatile sig_atomic_t raw_mode_active = 0;
// Set when escape sequences have been written, so that a signal handler
// gives the terminal its colours back.
volatile sig_atomic_t coloured = 0;

// Puts the terminal into raw mode for as long as it lives.
class RawMode {
 public:
  RawMode() {
    active_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    saved_mode = saved_;
    raw_mode_active = 1;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  ~RawMode() {
    if (!active_) return;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    raw_mode_active = 0;
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// A signal that ends the program (an interrupt outside a keyboard question,
// where Ctrl-C is a key of its own, or a kill) must not leave the shell's
// prompt coloured or the terminal in raw mode.
void ResetAndDie(int signal_number) {
  if (raw_mode_active) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  static const char kReset[] = "\x1b[0m\r\n";
  static const char kPlain[] = "\r\n";
  [[maybe_unused]] const ssize_t ignored =
      coloured ? ::write(STDOUT_FILENO, kReset, sizeof kReset - 1)
               : ::write(STDOUT_FILENO, kPlain, sizeof kPlain - 1);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

class PosixConsoleDevice : public ConsoleDevice {
 public:
  PosixConsoleDevice()
      : in_terminal_(::isatty(STDIN_FILENO) == 1),
        out_terminal_(::isatty(STDOUT_FILENO) == 1),
        escapes_(out_terminal_ &&
                 TerminalTakesEscapes(::getenv("TERM"), ::getenv("NO_COLOR"))) {
    if (out_terminal_) {
      for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::signal(signal_number, ResetAndDie);
      }
    }
  }

  void Write(std::string_view text) override {
    at_row_start_ = false;
    WriteAll(STDOUT_FILENO, text);
  }

  void SetColour(int foreground, int background) override {
    if (!escapes_) return;
    Write(ColourSequence(foreground, background));
    coloured = 1;
  }

  void Clear() override {
    if (escapes_) Write("\x1b[2J\x1b[H");
    at_row_start_ = false;
  }

  TypedLine ReadLine(std::size_t max_bytes, std::size_t start_column) override {
    return in_terminal_ ? EditTerminalLine(max_bytes, start_column)
                        : ReadPipedLine(max_bytes);
  }

  bool IsTerminal() const override { return out_terminal_; }

  // The terminal itself keeps the cursor at a full row's end; only the line
  // editor, ending on a row it filled, puts it at the next row's start.
  bool WrappedAtRowEnd() const override { return at_row_start_; }

  bool IsInteractive() const override { return in_terminal_ && out_terminal_; }

  void WaitForKey() override {
    ::usleep(300000);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    unread_.clear();
    RawMode raw;
    int key = 0;
    ReadByte(key);
  }

  void Finish() override {
    if (coloured) Write("\x1b[0m");
  }

  void WriteDiagnostic(std::string_view lines) override {
    WriteAll(STDERR_FILENO, std::string(lines) + "\n");
  }

  std::size_t DiagnosticColumns() const override {
    return TerminalColumns(STDERR_FILENO);
  }

 private:
  // Returns false at the end of the input.
  bool ReadByte(int& byte) {
    if (!unread_.empty()) {
      byte = static_cast<unsigned char>(unread_.front());
      unread_.erase(0, 1);
      return true;
    }
    unsigned char c = 0;
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      byte = c;
      return true;
    }
  }

  // Redirected input is read ahead in blocks; this program is its only
  // reader. Returns false at the end of the input.
  bool ReadPipedByte(char& byte) {
    if (piped_next_ == piped_.size()) {
      piped_.resize(4096);
      ssize_t got = 0;
      do {
        got = ::read(STDIN_FILENO, piped_.data(), piped_.size());
      } while (got < 0 && errno == EINTR);
      piped_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      piped_next_ = 0;
      if (piped_.empty()) return false;
    }
    byte = piped_[piped_next_++];
    return true;
  }

  TypedLine ReadPipedLine(std::size_t max_chars) {
    return ReadRedirectedLine([&](char& byte) { return ReadPipedByte(byte); },
                              [&](std::string_view text) { Write(text); },
                              max_chars);
  }

  // The terminal's keys: bytes, and the escape sequences of the cursor keys
  // (ESC [ D, ESC [ C, ESC [ H or ESC [ 1 ~, ESC [ F or ESC [ 4 ~ ...).
  Key NextKey() {
    int byte = 0;
    if (!ReadByte(byte)) return {Key::Kind::kEndOfInput};
    switch (byte) {
      case '\r':
      case '\n':
        return {Key::Kind::kEnter};
      case 3:
        return {Key::Kind::kBreak};
      case 127:
      case 8:
        return {Key::Kind::kBackspace};
      case 27:
        break;
      default:
        return {Key::Kind::kCharacter, CharacterFrom(byte)};
    }
    int second = 0;
    int third = 0;
    if (!ReadByte(second) || !ReadByte(third)) return {Key::Kind::kOther};
    int final_key = third;
    if (second == '[' && third >= '0' && third <= '9') {
      int tilde = 0;
      if (!ReadByte(tilde)) return {Key::Kind::kOther};
      final_key = third == '1' || third == '7'   ? 'H'
                  : third == '4' || third == '8' ? 'F'
                                                 : 0;
    }
    switch (final_key) {
      case 'D':
        return {Key::Kind::kLeft};
      case 'C':
        return {Key::Kind::kRight};
      case 'H':
        return {Key::Kind::kHome};
      case 'F':
        return {Key::Kind::kEnd};
      default:
        return {Key::Kind::kOther};
    }
  }

  // The character a typed byte starts: the rest of its UTF-8 sequence
  // follows at once. A terminal in an old code page sends bytes that are not
  // UTF-8: each is a character of its own, and the key after it is kept for
  // the next read, not lost.
  std::string CharacterFrom(int lead) {
    std::string text(1, static_cast<char>(lead));
    int byte = 0;
    while (IsIncompleteSequence(text) && ReadByte(byte)) {
      text.push_back(static_cast<char>(byte));
    }
    const std::size_t length = CharacterLength(text);
    unread_.insert(0, text, length);
    text.resize(length);
    return text;
  }

  TypedLine EditTerminalLine(std::size_t max_bytes, std::size_t start_column) {
    RawMode raw;
    EditScreen screen;
    screen.write = [&](std::string_view text) { Write(text); };
    if (escapes_) {
      screen.move = [&](int rows, std::size_t column) {
        std::string sequence;
        if (rows < 0) sequence += "\x1b[" + std::to_string(-rows) + "A";
        if (rows > 0) sequence += "\x1b[" + std::to_string(rows) + "B";
        sequence += "\r";
        if (column > 0) sequence += "\x1b[" + std::to_string(column) + "C";
        Write(sequence);
      };
    }
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
      screen.width = size.ws_col;
    }
    screen.start_column =
        screen.width == 0 ? start_column : start_column % screen.width;
    TypedLine line = EditLine([&] { return NextKey(); }, screen, max_bytes);
    // The editor leaves the cursor after the line, which is the next row's
    // start where the line ends a row.
    const std::size_t end = screen.start_column + CharacterCount(line.text);
    at_row_start_ = screen.move && screen.width != 0 && end > 0 &&
                    end % screen.width == 0 &&
                    line.status != TypedLine::Status::kEndOfInput;
    return line;
  }

  const bool in_terminal_;
  const bool out_terminal_;
  // A terminal that takes escape sequences (TerminalTakesEscapes).
  const bool escapes_;
  std::string piped_;
  std::size_t piped_next_ = 0;
  // Bytes read from the terminal that belong to the keys after this one.
  std::string unread_;
  // The cursor stands at a row's start, the row before it full.
  bool at_row_start_ = false;
};

}  // namespace

std::unique_ptr<ConsoleDevice> MakeSystemConsoleDevice() {
  return std::make_unique<PosixConsoleDevice>();
}

void WriteToStandardStream(StandardStream stream, std::string_view text) {
  // A terminal takes the UTF-8 as it is.
  const int fd =
      stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  WriteAll(fd, BreakLines(text, TerminalColumns(fd)));
}

}  // namespace lumafix
