#pragma once
// The one-line status on a terminal: it is rewritten in place with "\r", so
// it must never be wider than the terminal, or every update would start a
// new line. Widths are display columns: a full-width character takes two.
#include <string>
#include <string_view>

namespace stf::cli {

// The columns `text` (UTF-8) takes on a terminal.
int DisplayWidth(std::string_view text);

// The longest start of `text` that takes at most `columns` columns; a
// character is never cut in half.
std::string FitToColumns(std::string_view text, int columns);

// The width of the terminal on `fd`; 80 when it does not say.
int TerminalColumns(int fd);

// `line` cut to one column less than the terminal on `fd` is wide: a
// terminal that wraps on writing its last column would otherwise move the
// next "\r" rewrite one line down.
std::string FitToTerminal(std::string_view line, int fd);

}  // namespace stf::cli
