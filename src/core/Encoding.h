// Byte strings in the system's narrow encoding, and the few rules that must know the code page:
// where a path separator stands, and how a Shift-JIS (CP932) list file becomes UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sortena {

enum class CodePage { Utf8, Cp932 };

// The narrow encoding of file names and texts on this system.
inline constexpr CodePage SystemCodePage = CodePage::Utf8;

// A lead byte of a CP932 double-byte character; its trail byte may be 0x5C ('\\').
bool IsCp932LeadByte(unsigned char c);

// Path separators. A path of this system (UTF-8) has only '/': a backslash is part of a file name.
// A path of a Windows text (CP932) has '\\' and '/', each only as a whole character.
bool IsSeparator(char c, CodePage cp = SystemCodePage);

// Byte position of the last separator that is a whole character, or npos.
std::size_t FindLastSeparator(std::string_view text, CodePage cp = SystemCodePage);

// True when the last whole character of the text is a separator. An empty text has none.
bool EndsWithSeparator(std::string_view text, CodePage cp = SystemCodePage);

// nullopt when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view text);
std::optional<std::string> Utf8ToCp932(std::string_view text);

}  // namespace sortena
