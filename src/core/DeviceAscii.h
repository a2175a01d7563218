// Names in ASCII alone, for devices that show nothing else: each character written in Latin letters
// as ICU transliterates it (曲 -> qu, é -> e, Москва -> Moskva), in a library of its own
// (sortena_ascii) so that only what needs ICU loads it.
#pragma once

#include <string>
#include <string_view>

namespace sortena {

// The UTF-8 text in printable ASCII: transliterated, with what has no Latin form dropped (an emoji,
// a control character, a byte that is not UTF-8) and the characters a FAT name cannot hold
// (" * / : < > ? \ |) made '_'. May be empty: a copy's name keeps its number and extension around it.
std::string AsciiName(std::string_view text);

}  // namespace sortena
