/*
 * Turns a file name into text that a terminal shows without acting on it. Escaped walks the name
 * one UTF-8 sequence at a time: SequenceLength measures and checks the sequence at the front, and
 * its answer decides whether that piece is copied or written as an escape.
 */
#include "cli/Escape.h"

#include "core/Utf8.h"

namespace sortena::cli {

namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0 when none starts there.
std::size_t SequenceLength(std::string_view text)
{
    const auto b0 = static_cast<unsigned char>(text[0]);
    // 0xc0, 0xc1 and 0xf5 up start no valid sequence. The bytes after the first are left to IsUtf8
    // below.
    const std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xc2 && b0 <= 0xdf ? 2 : (b0 >> 4) == 0xe ? 3 : b0 >= 0xf0 && b0 <= 0xf4 ? 4 : 0;
    if (length == 0 || length > text.size())
        return 0;
    return IsUtf8(text.substr(0, length)) ? length : 0;
}

void AppendHex(std::string& out, const char* prefix, unsigned value)
{
    static constexpr char Digits[] = "0123456789abcdef";
    out += prefix;
    out += Digits[(value >> 4) & 0xf];
    out += Digits[value & 0xf];
}

}  // namespace

std::string Escaped(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const auto c = static_cast<unsigned char>(name[0]);
        const std::size_t length = SequenceLength(name);
        if (length == 0) {
            AppendHex(out, "\\x", c);
            name.remove_prefix(1);
            continue;
        }
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            AppendHex(out, "\\x", c);
        } else if (c == 0xc2 && static_cast<unsigned char>(name[1]) < 0xa0) {
            AppendHex(out, "\\u00", static_cast<unsigned char>(name[1]));  // U+0080 to U+009F
        } else {
            out.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return out;
}

}  // namespace sortena::cli
