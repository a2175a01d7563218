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

bool IsSeparator(char c);

// Byte position of the last '\\' or '/' that is a whole character, or npos.
std::size_t FindLastSeparator(std::string_view text, CodePage cp = SystemCodePage);

// True when the last whole character of the text is '\\' or '/'. An empty text has none.
bool EndsWithSeparator(std::string_view text, CodePage cp = SystemCodePage);

bool IsValidUtf8(std::string_view text);

// nullopt when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view text);
std::optional<std::string> Utf8ToCp932(std::string_view text);

}  // namespace sortena
