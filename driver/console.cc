#include "driver/console.h"

#include <cstdio>
#include <memory>
#include <string>

#include "driver/number.h"
#include "driver/printable_name.h"
#include "driver/run_error.h"
#include "driver/utf8.h"

namespace lumafix {

std::unique_ptr<ConsoleDevice> MakeSystemConsoleDevice();  // console_<os>.cc

namespace {

constexpr std::size_t kScreenWidth = 80;
// Counted in bytes, not characters: an answer of two-byte characters holds 127 of them.
constexpr std::size_t kMaxAnswer = 255;

// Not owned. Null means that the next use falls back to the system's device.
ConsoleDevice* device = nullptr;
// Characters already on the current screen line, 0..80; 80 is a full row
// whose line end is still to come.
std::size_t column = 0;

ConsoleDevice& Device() { return CurrentConsoleDevice(); }

// Writes characters at the cursor. Past column 80 the text goes on at
// column 1 of the next line; a terminal wider than 80 columns has to be
// moved there, a redirection gets no extra line end. A column holds one
// character, however many bytes it takes, and a character is never cut.
void Emit(std::string_view text) {
  while (!text.empty()) {
    if (column == kScreenWidth) {
      if (Device().IsTerminal() && !Device().WrappedAtRowEnd()) {
        Device().Write("\r\n");
      }
      column = 0;
    }
    const std::string_view piece =
        text.substr(0, BytesOfCharacters(text, kScreenWidth - column));
    Device().Write(piece);
    column += CharacterCount(piece);
    text.remove_prefix(piece.size());
  }
}

bool IsAnswerBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsAnswerBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAnswerBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Steps 1 to 3 of every keyboard question: "? ", the typed line, line end.
std::string ReadAnswer() {
  PrintText("? ");
  TypedLine typed = Device().ReadLine(kMaxAnswer, column);
  if (typed.status == TypedLine::Status::kEndOfInput) {
    FailWith(ErrorCode::kInputPastEndOfFile);
  }
  // The device has echoed the typed characters; keep the column in step,
  // a row the echo filled being a full row.
  const std::size_t end = column + CharacterCount(typed.text);
  column = end == 0 ? 0 : (end - 1) % kScreenWidth + 1;
  if (typed.status == TypedLine::Status::kBreak) {
    Emit("*Break*");
    EndLine();
    throw BreakKey{};
  }
  EndLine();
  return typed.text;
}

// ReadAnswer has already ended the answer's line, so the first EndLine here leaves an empty line
// above the message.
void RedoFromStart(bool overflow) {
  EndLine();
  if (overflow) {
    PrintText("Overflow");
    EndLine();
  }
  PrintText("Redo from start");
  EndLine();
}

}  // namespace

ConsoleDevice& CurrentConsoleDevice() {
  if (device == nullptr) {
    // Made once and kept: going back from a replacement finds the same object again.
    static std::unique_ptr<ConsoleDevice> system_device =
        MakeSystemConsoleDevice();
    device = system_device.get();
  }
  return *device;
}

// The caller keeps ownership, and the replacement must live for as long as it is in use.
void SetConsoleDevice(ConsoleDevice* replacement) {
  device = replacement;
  column = 0;
}

std::string ColourSequence(int foreground, int background) {
  // The PC palette orders blue before red, the terminal the other way round.
  static constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Yellow on blue, 14 and 1: 14 & 7 is 6, which maps to 3 and gives 93; 1 maps to 4 and gives 44.
  // The leading 0 in the sequence drops earlier attributes.
  const int fg = kAnsiOrder[foreground & 7] + (foreground >= 8 ? 90 : 30);
  const int bg = kAnsiOrder[background & 7] + 40;
  char sequence[40];
  std::snprintf(sequence, sizeof sequence, "\x1b[0;%d;%dm", fg, bg);
  return sequence;
}

CellRange CellsGivenBackTheirColours(bool coloured, std::size_t width,
                                     std::size_t height,
                                     std::size_t cursor_column,
                                     std::size_t cursor_row) {
  const std::size_t cells = width * height;
  const std::size_t cursor = cursor_row * width + cursor_column;
  // The column needs its own test: column 80 of row 3 in an 80 by 25 buffer would count as cell
  // 320, the start of row 4. With column 5 the result is first 245, count 1755.
  if (!coloured || cursor_column >= width || cursor >= cells) return {};
  return {cursor, cells - cursor};
}

bool TerminalTakesEscapes(const char* term, const char* no_color) {
  if (no_color != nullptr && no_color[0] != '\0') return false;
  // An unset TERM counts as a terminal that takes escapes.
  return term == nullptr || std::string_view(term) != "dumb";
}

void SetTextColour(int foreground, int background) {
  Device().SetColour(foreground, background);
}

void ClearScreen() {
  Device().Clear();
  column = 0;
}

void ShowBanner() {
  // The colour comes before the clearing, because the device blanks the screen in the current
  // colours.
  SetTextColour(kBrightWhite, kBlue);
  ClearScreen();
  PrintText("Lumafix Version " LUMAFIX_VERSION);
  EndLine();
  EndLine();
  SetTextColour(kYellow, kBlue);
}

void PrintText(std::string_view text) {
  // At column 70 an item of 12 characters starts a new line. One longer than 80 is still cut by
  // Emit, but from column 0.
  if (column > 0 && CharacterCount(text) > kScreenWidth - column) EndLine();
  Emit(text);
}

// The blank counts towards the fit: a ten-character number with ten columns left moves to the next
// line.
void PrintNumber(double value) { PrintText(NumberText(value) + " "); }

void EndLine() {
  // After a full row the Windows console is on the next row already.
  if (column != kScreenWidth || !Device().WrappedAtRowEnd()) {
    Device().Write("\r\n");
  }
  column = 0;
}

void PrintLine(std::string_view text) {
  PrintText(text);
  EndLine();
}

double AskNumber() {
  for (;;) {
    const std::string answer = ReadAnswer();
    const std::string_view text = TrimBlanks(answer);
    if (text.empty()) return 0;
    const ParsedNumber parsed = ParseNumberPrefix(text);
    // The whole answer must be a number, so "12 apples" is refused although it starts with one.
    // Overflow is reported only for an answer that is otherwise well formed.
    if (parsed.has_digits && parsed.length == text.size()) {
      if (!parsed.overflow) return parsed.value;
      RedoFromStart(/*overflow=*/true);
      continue;
    }
    RedoFromStart(/*overflow=*/false);
  }
}

std::string AskText() {
  for (;;) {
    const std::string answer = ReadAnswer();
    std::string_view text = answer;
    while (!text.empty() && IsAnswerBlank(text.front())) text.remove_prefix(1);
    // Only leading blanks are gone at this point, since trailing ones belong to the answer when
    // the quote is never closed.
    if (!text.empty() && text.front() == '"') {
      text.remove_prefix(1);
      const std::size_t close = text.find('"');
      if (close == std::string_view::npos) return std::string(text);
      // Only blanks may follow the closing quote: "a,b" in quotes gives a,b, while anything after
      // it asks again.
      if (TrimBlanks(text.substr(close + 1)).empty()) {
        return std::string(text.substr(0, close));
      }
    } else {
      text = TrimBlanks(text);
      if (text.find(',') == std::string_view::npos) return std::string(text);
    }
    RedoFromStart(/*overflow=*/false);
  }
}

void ShowErrorReport(std::string_view message, unsigned segment,
                     unsigned offset) {
  char location[16];
  // The masks keep each half to four hex digits, so the text always fits the buffer: 0x12345 shows
  // as 2345.
  std::snprintf(location, sizeof location, "%04X:%04X", segment & 0xFFFFu,
                offset & 0xFFFFu);
  std::string report = "\r\n";
  report += message;
  report += " in module LUMAFIX  at address ";
  report += location;
  report += "\r\n";
  Device().Write(report);
  column = 0;
}

void ShowDiagnostic(std::string_view text) {
  // Every name in it is escaped, but for the blanks that keep a command
  // or a path whole.
  std::string escaped;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(kUnbrokenBlank, start);
    escaped += PrintableName(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    escaped += kUnbrokenBlank;
    start = end + 1;
  }
  Device().WriteDiagnostic(
      BreakLines("lumafix: " + escaped, Device().DiagnosticColumns()));
}

std::string Unbroken(std::string_view text) {
  std::string unbroken(text);
  for (char& c : unbroken) {
    if (c == ' ') c = kUnbrokenBlank;
  }
  return unbroken;
}

std::string BreakLines(std::string_view text, std::size_t columns) {
  std::string shown;
  shown.reserve(text.size() + text.size() / 16);
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The characters on the row being filled; a row's first word goes on
    // it whatever its width.
    std::size_t row = 0;
    bool row_has_word = false;
    while (!line.empty()) {
      const std::size_t word_start = line.find_first_not_of(' ');
      const std::string_view blanks = line.substr(0, word_start);
      line.remove_prefix(blanks.size());
      const std::string_view word = line.substr(0, line.find(' '));
      line.remove_prefix(word.size());
      const std::size_t width = CharacterCount(word);
      if (columns > 0 && row_has_word && !word.empty() &&
          row + blanks.size() + width > columns) {
        shown += '\n';
        row = 0;
      } else if (columns == 0 || !word.empty() ||
                 row + blanks.size() <= columns) {
        // (blanks at a line's end that would run past it are left out)
        shown += blanks;
        row += blanks.size();
      }
      shown += word;
      row += width;
      row_has_word = row_has_word || !word.empty();
    }
    if (end == std::string_view::npos) break;
    shown += '\n';
    text.remove_prefix(end + 1);
  }
  for (char& c : shown) {
    if (c == kUnbrokenBlank) c = ' ';
  }
  return shown;
}

std::string HangingLines(std::string_view head, std::string_view text,
                         std::size_t width) {
  const std::size_t indent = CharacterCount(head);
  const std::string broken =
      BreakLines(text, width > indent ? width - indent : 1);
  std::string lines(head);
  for (const char c : broken) {
    lines += c;
    if (c == '\n') lines.append(indent, ' ');
  }
  return lines + "\n";
}

std::string AsciiStandIn(std::string_view character) {
  static constexpr struct {
    const char* character;
    const char* stand_in;
  } kStandIns[] = {
      {"\u00B7", "."},  {"\u00D7", "x"},   {"\u00A0", " "}, {"\u2010", "-"},
      {"\u2011", "-"},  {"\u2012", "-"},   {"\u2013", "-"}, {"\u2014", "-"},
      {"\u2212", "-"},  {"\u2018", "'"},   {"\u2019", "'"}, {"\u201C", "\""},
      {"\u201D", "\""}, {"\u2026", "..."}, {"\u2022", "*"},
  };
  for (const auto& entry : kStandIns) {
    if (character == entry.character) return entry.stand_in;
  }
  return "?";
}

void HitAnyKeyStep() {
  // With either side redirected there is no prompt and no wait, so a script is not held up.
  if (!Device().IsInteractive()) return;
  Device().Write("\r\nHit any key to return to system");
  Device().WaitForKey();
  Device().Write("\r\n");
  column = 0;
}

void FinishConsole() { Device().Finish(); }

}  // namespace lumafix
