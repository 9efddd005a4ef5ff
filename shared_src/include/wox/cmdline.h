#pragma once
// Splitting a command line into tokens.

namespace wox {

// Splits text into tokens separated by separator. A token that starts with quote (0: none) runs to a
// quote followed by a separator or the end; escape followed by a character of escapable gives that
// character ('0', 'f', 'n', 'r', 't' give NUL, form feed, line feed, carriage return and tab); an
// escape before anything else is an ordinary character. Leading separators give no token; two or
// more separators after the last token give one empty token more.
//
// *table receives one malloc'ed block (free it with free()): the token pointers, a null after the
// last, then the token characters. Returns the token count; 0 and a null table when the block
// cannot be allocated.
int splitCommandLine(const char* text, char separator, char escape, char quote, const char* escapable,
                     char*** table);

}  // namespace wox
