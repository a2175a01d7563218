// Path separators in the system's narrow encoding (UTF-8), and how a Shift-JIS (CP932) list file
// becomes UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sortena {

// Only '/' separates a path here: a backslash is part of a file name. UTF-8 holds no ASCII byte
// inside a multibyte character, so a byte search finds only whole characters.
std::size_t FindLastSeparator(std::string_view text);

// True when the text ends in a separator. An empty text has none.
bool EndsWithSeparator(std::string_view text);

// nullopt when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view text);

}  // namespace sortena
