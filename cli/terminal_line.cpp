/*
 * Measures and cuts UTF-8 text by terminal columns. DecodeAt steps through code points, ColumnsOf
 * gives each one 0, 1 or 2 columns from the control ranges and the two range tables, and
 * DisplayWidth and FitToColumns add these up the same way. A cut string therefore has exactly the
 * width DisplayWidth reports for it. FitToTerminal joins the cut to the width the terminal
 * reports.
 */
#include "cli/terminal_line.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <utility>

namespace stf::cli {
namespace {

// Code points and the length of their UTF-8 sequence; a broken byte counts
// as one code point of one byte.
std::pair<char32_t, int> DecodeAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Below 0x80 is one byte, 0xC0 to 0xDF two, 0xE0 to 0xEF three, and 0xF0 and up four; a lead in
  // 0x80 to 0xBF falls through to one.
  const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A lone lead byte or a sequence that would run past the end becomes '?' of one byte, so the
  // callers' loops always advance.
  if (length == 1 || at + length > text.size()) return {lead < 0x80 ? lead : U'?', 1};
  // Keeps the lead byte's payload bits: for length 3 the mask is 0x7F >> 3 = 0x0F, so a lead of
  // 0xE3 gives 0x3.
  char32_t code = lead & (0x7F >> length);
  // Each following byte adds six bits. For example, E3 81 82 gives 0x3, then 0xC1, then 0x3042,
  // which falls in the 0x3041 to 0x33FF range and takes two columns.
  for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  return {code, length};
}

struct TRange {
  char32_t first;
  char32_t last;
};

// Marks that join the character before them take no column of their own.
constexpr std::array<TRange, 6> ZeroWidth{{{0x0300, 0x036F},
                                           {0x200B, 0x200F},
                                           {0x3099, 0x309A},
                                           {0xFE00, 0xFE0F},
                                           {0xFEFF, 0xFEFF},
                                           {0xE0100, 0xE01EF}}};

// East Asian Wide and Fullwidth blocks (kana, CJK ideographs, Hangul,
// full-width forms, the emoji planes).
constexpr std::array<TRange, 16> DoubleWidth{{{0x1100, 0x115F},
                                              {0x2E80, 0x303E},
                                              {0x3041, 0x33FF},
                                              {0x3400, 0x4DBF},
                                              {0x4E00, 0x9FFF},
                                              {0xA000, 0xA4CF},
                                              {0xAC00, 0xD7A3},
                                              {0xF900, 0xFAFF},
                                              {0xFE30, 0xFE4F},
                                              {0xFF00, 0xFF60},
                                              {0xFFE0, 0xFFE6},
                                              {0x1F300, 0x1F64F},
                                              {0x1F900, 0x1F9FF},
                                              {0x1FA70, 0x1FAFF},
                                              {0x20000, 0x2FFFD},
                                              {0x30000, 0x3FFFD}}};

// A linear scan with both bounds inclusive.
bool In(char32_t code, const auto& ranges) {
  return std::ranges::any_of(ranges, [code](const TRange& range) { return code >= range.first && code <= range.last; });
}

int ColumnsOf(char32_t code) {
  // C0 controls, DEL and C1 controls take no column.
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return 0;
  if (In(code, ZeroWidth)) return 0;
  // Any code point in neither table takes one column.
  return In(code, DoubleWidth) ? 2 : 1;
}

}  // namespace

int DisplayWidth(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto [code, length] = DecodeAt(text, at);
    columns += ColumnsOf(code);
    at += length;
  }
  return columns;
}

// Stops before the first character that would pass `columns`. Zero-width marks right after the
// last fitting character are still kept, since they add nothing, and a negative `columns` gives an
// empty string.
std::string FitToColumns(std::string_view text, int columns) {
  int used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto [code, length] = DecodeAt(text, at);
    if (used + ColumnsOf(code) > columns) break;
    used += ColumnsOf(code);
    at += length;
  }
  return std::string(text.substr(0, at));
}

int TerminalColumns(int fd) {
  winsize size{};
  // When the call fails, as on a pipe or file, or reports zero columns, the width falls back to
  // 80.
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// An 80-column terminal gets lines of at most 79 columns.
std::string FitToTerminal(std::string_view line, int fd) { return FitToColumns(line, TerminalColumns(fd) - 1); }

}  // namespace stf::cli

