// Number reading and writing with the C library's rules, which the list file and the dialogs follow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sortena {

// As atol reads: leading white space, an optional sign, then decimal digits up to the first other
// character; 0 when no digit follows. Saturates at the ends of the 64-bit range instead of overflowing.
std::int64_t Atol(std::string_view text);

// True when the text, read as Atol reads it, names a value inside the 32-bit range.
bool AtolFitsInt32(std::string_view text);

// As printf("%0*d", width, value): zero-padded to at least width characters, a minus sign first and
// counted in the width, a longer number written in full. A width of 0 or less pads nothing.
std::string FormatNumber(std::int64_t value, int width);

}  // namespace sortena
