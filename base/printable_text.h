#pragma once
// Text from outside (a file's line, a path) made safe to print on a terminal: control
// characters are written as escapes ("\r", "\0", "\x1B"), so that a raw carriage return
// cannot overwrite the message, a NUL cannot cut it short and an escape sequence cannot
// drive the terminal. A byte-order mark shows as "\uFEFF". Everything else is kept as it is.
#include <string>
#include <string_view>

std::string printableText(const std::string& text);
// The same appended to out (whose room a caller can keep from one text to the next).
void appendPrintableText(std::string& out, std::string_view text);
