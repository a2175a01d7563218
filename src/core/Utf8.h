// The UTF-8 check of every text the program takes in, first of all the list file reader's choice
// between UTF-8 and CP932.
#pragma once

#include <string_view>

namespace sortena {

// True when the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF,
// no sequence cut off at the end. Fast enough for a list file of many megabytes.
bool IsUtf8(std::string_view text);

}  // namespace sortena
