// The help text fitted to the terminal: each line longer than the width is broken at a blank, or in
// Japanese between two characters, and continued under where its description starts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sortena::cli {

// The columns to fit the help to: COLUMNS when it is a number, else the terminal's width when
// standard output is one, else 80.
std::size_t HelpWidth();

// Every line of text at most width columns wide where a break allows it (a word longer than a line
// stays whole). A continued line starts under the description of an option ("  -o,--out DIR  ...")
// or an example, else under the start of the line.
std::string WrapHelp(std::string_view text, std::size_t width);

}  // namespace sortena::cli
