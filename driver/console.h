// The layer between the program's steps and the screen and keyboard: colours,
// clearing, printing by the 80-column printing rules, keyboard questions with
// "Redo from start", and the run-time error report. What is the same on every
// system lives here; the terminal itself is behind ConsoleDevice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumafix {

// One line typed at a keyboard question.
struct TypedLine {
  enum class Status { kLine, kEndOfInput, kBreak };
  Status status = Status::kLine;
  std::string text;
};

// The terminal or redirection the console writes to and reads from.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Writes the characters as they are.
  virtual void Write(std::string_view text) = 0;
  // Colours for what is written from now on (standard PC colour numbers).
  virtual void SetColour(int foreground, int background) = 0;
  // Blanks the screen in the current colours and homes the cursor.
  virtual void Clear() = 0;
  // Reads one line of at most `max_bytes` bytes and echoes it, without its
  // line end; the cursor is at `start_column` (0-based) of its row. kBreak
  // carries what was typed before Ctrl-C.
  virtual TypedLine ReadLine(std::size_t max_bytes,
                             std::size_t start_column) = 0;
  // True when text running past column 80 must be moved to the next line by
  // the program (a terminal), false for a redirection.
  virtual bool IsTerminal() const = 0;
  // True when the cursor has gone on to the start of the next row by
  // itself, the last character written having filled a row, as the Windows
  // console's does (and the line editor's, after an answer that fills its
  // row): a line end there would leave an empty row. A terminal keeps the
  // cursor at the row's end until the next character, and a redirection has
  // no rows.
  virtual bool WrappedAtRowEnd() const { return false; }
  // True when both standard input and standard output are the console.
  virtual bool IsInteractive() const = 0;
  // Pauses briefly, discards keys already typed and waits for one key.
  virtual void WaitForKey() = 0;
  // Leaves the terminal usable for the shell; the text stays on screen.
  virtual void Finish() = 0;
  // Writes lines of its own on standard error, beside the screen: the text,
  // each "\n" in it a line end, and a line end after it.
  virtual void WriteDiagnostic(std::string_view lines) = 0;
  // The columns of the terminal or console window that standard error
  // shows on, or 0 where it goes to a file or pipe.
  virtual std::size_t DiagnosticColumns() const { return 0; }
};

// The device in use; the first call makes the system's own.
ConsoleDevice& CurrentConsoleDevice();

// Replaces the device (tests); nullptr goes back to the system's own.
// Resets the cursor column to 0.
void SetConsoleDevice(ConsoleDevice* device);

// The terminal escape sequence for a colour pair: foreground 0..15 and
// background 0..7 in the PC palette.
std::string ColourSequence(int foreground, int background);

// The cells of a console's screen buffer, `width` columns by `height` rows
// counted row by row from 0, that get the console's own colours back at the
// program's end, the cursor being at `cursor_column` of `cursor_row`: none
// when the program set no colours; else every cell from the cursor to the
// buffer's end, where the shell writes next, so that its text is not shown
// on the program's blue. The program's own text keeps its colours.
struct CellRange {
  std::size_t first = 0;
  std::size_t count = 0;
};
CellRange CellsGivenBackTheirColours(bool coloured, std::size_t width,
                                     std::size_t height,
                                     std::size_t cursor_column,
                                     std::size_t cursor_row);

// Whether a terminal takes escape sequences (colours, clearing, cursor
// moves), from the environment's TERM and NO_COLOR (nullptr when unset): not
// for TERM=dumb (an editor's shell, some IDE consoles), nor when NO_COLOR is
// set and not empty, the common way of asking a program for plain text.
bool TerminalTakesEscapes(const char* term, const char* no_color);

// The PC colour numbers the program uses: labels in front of a keyboard
// answer are bright white on blue, everything else yellow on blue.
inline constexpr int kBlue = 1;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

void SetTextColour(int foreground, int background);
void ClearScreen();

// Clears the screen to blue, shows "Lumafix Version 1.2d" and an empty line
// in bright white, and leaves the colour at yellow on blue.
void ShowBanner();

// Prints the text as one item: when it does not fit in what is left of the
// 80 columns and the line already holds characters, the line is ended first.
// Columns count characters (UTF-8, a byte that is not UTF-8 is one), and a
// character is never split across the wrap. A full row is followed by no
// line end of the program's where the console has wrapped it by itself.
void PrintText(std::string_view text);

// Prints NumberText of the value and one blank, as one item.
void PrintNumber(double value);

// Moves to column 1 of the next line (CR LF).
void EndLine();

// PrintText, then EndLine: one line of its own.
void PrintLine(std::string_view text);

// Shows "? " and reads a number in the number syntax; an empty answer is 0.
// A malformed answer is asked again after "Redo from start". Throws
// RunError("Input past end of file") when the input has ended, and
// BreakKey after Ctrl-C.
double AskNumber();

// Shows "? " and reads a text answer (quoted, or up to the end of the line
// without its trailing blanks; a comma outside quotes is asked again).
// Ends the program as AskNumber does.
std::string AskText();

// Writes the run-time error report: CR LF, "<message> in module LUMAFIX  at
// address SSSS:OOOO", CR LF, as plain text.
void ShowErrorReport(std::string_view message, unsigned segment,
                     unsigned offset);

// The line "lumafix: <text>" on standard error, beside the screen: for a
// run-time error that concerns a file, which one and the system's reason;
// a warning; a hint. The text goes through PrintableName, so that a path
// it names (from HOME, from a folder's entries) moves no cursor, and on a
// terminal narrower than the line it is broken between words (BreakLines).
void ShowDiagnostic(std::string_view text);

// The blank inside a command or a path that no line is broken at (a
// command must run as printed); it is written as a plain blank. It is the
// control character "unit separator", which the program's texts hold
// nowhere else (a name read from the game's files has its control
// characters escaped), and which, unlike NUL, a message carried in an
// exception keeps.
inline constexpr char kUnbrokenBlank = '\x1F';

// `text` with each of its blanks made a kUnbrokenBlank.
std::string Unbroken(std::string_view text);

// `text` as the program's own long lines stand on a terminal `columns`
// characters wide: each of its lines ("\n" ends one) that is wider is broken
// at blanks, as many words on each line as fit, the blanks at a break left
// out; a word wider than a line stands whole on a line of its own, and a
// line is never broken inside a word or at a kUnbrokenBlank. A line exactly
// `columns` wide stays as it is. For `columns` 0 (output that is not a
// terminal) nothing is broken. Either way each kUnbrokenBlank becomes a
// blank. Characters are counted as PrintText counts them.
std::string BreakLines(std::string_view text, std::size_t columns);

// A usage entry: `head` ("  --engine NAME   "), then `text` broken
// between words so that no line runs past `width` characters, each line
// after the first indented as wide as `head`. Lines end in "\n".
std::string HangingLines(std::string_view head, std::string_view text,
                         std::size_t width);

// The ASCII text shown for `character` (one UTF-8 sequence) where a code
// page lacks it: "." for the middle dot, "x" for the multiplication sign,
// "-" for dashes, plain quotes for typographic ones, a blank for the
// no-break space; "?" for any other.
std::string AsciiStandIn(std::string_view character);

// The companion programs' standard streams (companion.h), beside the
// screen that lumafix's steps print on.
enum class StandardStream { kOutput, kError };
// Writes `text` to the stream: on a console as the characters it is, as
// PrintText's are (UTF-8, and a byte that is not UTF-8 in the console's code
// page), its lines broken at the console's width (BreakLines); redirected as
// its bytes, on Windows in the OEM code page as the system's own commands
// write (characters the page lacks as their AsciiStandIn). On Windows each
// LF is written as CR LF, the system's line end, except after a line that
// filled its row, where the console has gone on to the next row itself.
// The text is best given whole lines: each is broken on its own.
void WriteToStandardStream(StandardStream stream, std::string_view text);

// When standard input and output are both the console: CR LF,
// "Hit any key to return to system", a pause, one key, CR LF.
void HitAnyKeyStep();

// Hands the terminal back to the shell at the end of the program.
void FinishConsole();

}  // namespace lumafix
