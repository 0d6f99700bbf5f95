// The console on POSIX: ANSI colours and a raw-mode line editor on a
// terminal; plain text with echoed answers when redirected.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "driver/console.h"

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

// The terminal's own mode while a RawMode is active, for a signal handler.
termios saved_mode{};
volatile sig_atomic_t raw_mode_active = 0;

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
  [[maybe_unused]] const ssize_t ignored =
      ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

class PosixConsoleDevice : public ConsoleDevice {
 public:
  PosixConsoleDevice()
      : in_terminal_(::isatty(STDIN_FILENO) == 1),
        out_terminal_(::isatty(STDOUT_FILENO) == 1) {
    if (out_terminal_) {
      for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::signal(signal_number, ResetAndDie);
      }
    }
  }

  void Write(std::string_view text) override { WriteAll(STDOUT_FILENO, text); }

  void SetColour(int foreground, int background) override {
    if (out_terminal_) Write(ColourSequence(foreground, background));
    coloured_ = true;
  }

  void Clear() override {
    if (out_terminal_) Write("\x1b[2J\x1b[H");
  }

  TypedLine ReadLine(std::size_t max_chars) override {
    return in_terminal_ ? EditLine(max_chars) : ReadPipedLine(max_chars);
  }

  bool IsTerminal() const override { return out_terminal_; }

  bool IsInteractive() const override { return in_terminal_ && out_terminal_; }

  void WaitForKey() override {
    ::usleep(300000);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    RawMode raw;
    int key = 0;
    ReadByte(key);
  }

  void Finish() override {
    if (out_terminal_ && coloured_) Write("\x1b[0m");
  }

  void WriteDiagnostic(std::string_view line) override {
    WriteAll(STDERR_FILENO, std::string(line) + "\n");
  }

 private:
  // Returns false at the end of the input.
  bool ReadByte(int& byte) {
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
  bool ReadPipedByte(int& byte) {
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
    byte = static_cast<unsigned char>(piped_[piped_next_++]);
    return true;
  }

  // Redirected input: a line ends at LF, and a CR before it is dropped. The
  // answer is echoed so that the transcript shows what a screen would. What
  // a line holds beyond the longest answer is dropped as it is read, so that
  // endless input without a line end cannot fill the memory.
  TypedLine ReadPipedLine(std::size_t max_chars) {
    TypedLine line;
    int byte = 0;
    bool any = false;
    bool carriage_return = false;  // dropped past the limit, still ends it
    while (ReadPipedByte(byte)) {
      any = true;
      if (byte == '\n') break;
      carriage_return = byte == '\r';
      if (line.text.size() <= max_chars) {
        line.text.push_back(static_cast<char>(byte));
      }
    }
    if (!any) {
      line.status = TypedLine::Status::kEndOfInput;
      return line;
    }
    if (carriage_return && !line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
    }
    if (line.text.size() > max_chars) line.text.resize(max_chars);
    Write(line.text);
    return line;
  }

  // The line editor: typing overwrites, Backspace deletes before the cursor,
  // Left/Right/Home/End move within the typed text.
  TypedLine EditLine(std::size_t max_chars) {
    RawMode raw;
    TypedLine line;
    std::string& text = line.text;
    std::size_t cursor = 0;
    auto move_left = [&](std::size_t count) {
      Write(std::string(count, '\b'));
      cursor -= count;
    };
    auto move_to_end = [&] {
      Write(std::string_view(text).substr(cursor));
      cursor = text.size();
    };
    int key = 0;
    for (;;) {
      if (!ReadByte(key)) {
        line.status = TypedLine::Status::kEndOfInput;
        return line;
      }
      if (key == '\r' || key == '\n') {
        move_to_end();
        return line;
      }
      if (key == 3) {  // Ctrl-C
        move_to_end();
        line.status = TypedLine::Status::kBreak;
        return line;
      }
      if (key == 127 || key == 8) {
        if (cursor == 0) continue;
        text.erase(cursor - 1, 1);
        --cursor;
        const std::string tail = text.substr(cursor) + " ";
        Write("\b" + tail);
        Write(std::string(tail.size(), '\b'));
        continue;
      }
      if (key == 27) {
        int second = 0;
        int third = 0;
        if (!ReadByte(second) || !ReadByte(third)) continue;
        int final_key = third;
        if (second == '[' && third >= '0' && third <= '9') {
          int tilde = 0;
          if (!ReadByte(tilde)) continue;
          final_key = third == '1' || third == '7'   ? 'H'
                      : third == '4' || third == '8' ? 'F'
                                                     : 0;
        }
        if (final_key == 'D' && cursor > 0) move_left(1);
        if (final_key == 'C' && cursor < text.size()) {
          Write(std::string(1, text[cursor]));
          ++cursor;
        }
        if (final_key == 'H') move_left(cursor);
        if (final_key == 'F') move_to_end();
        continue;
      }
      if (key < 32) continue;
      if (cursor < text.size()) {
        text[cursor] = static_cast<char>(key);
      } else if (text.size() < max_chars) {
        text.push_back(static_cast<char>(key));
      } else {
        continue;
      }
      Write(std::string(1, static_cast<char>(key)));
      ++cursor;
    }
  }

  const bool in_terminal_;
  const bool out_terminal_;
  bool coloured_ = false;
  std::string piped_;
  std::size_t piped_next_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleDevice> MakeSystemConsoleDevice() {
  return std::make_unique<PosixConsoleDevice>();
}

}  // namespace lumafix
