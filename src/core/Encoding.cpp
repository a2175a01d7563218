#include "core/Encoding.h"

#include <cerrno>
#include <iconv.h>

namespace sortena {

bool IsCp932LeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsSeparator(char c, CodePage cp)
{
    return c == '/' || (cp == CodePage::Cp932 && c == '\\');
}

namespace {

// Calls f(position, length) for every whole character of a CP932 text.
template <typename F>
void ForEachCp932Char(std::string_view text, F&& f)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        f(i, len);
        i += len;
    }
}

std::optional<std::string> Convert(const char* to, const char* from, std::string_view text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.resize(text.size() * 2 + 16);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t done = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + done;
        std::size_t outLeft = out.size() - done;
        std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        done = out.size() - outLeft;
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(done);
    return out;
}

}  // namespace

std::size_t FindLastSeparator(std::string_view text, CodePage cp)
{
    if (cp == CodePage::Utf8)
        return text.rfind('/');  // UTF-8 never uses an ASCII byte inside a multibyte character
    std::size_t last = std::string_view::npos;
    ForEachCp932Char(text, [&](std::size_t pos, std::size_t len) {
        if (len == 1 && IsSeparator(text[pos], cp))
            last = pos;
    });
    return last;
}

bool EndsWithSeparator(std::string_view text, CodePage cp)
{
    if (text.empty())
        return false;
    if (cp == CodePage::Utf8)
        return IsSeparator(text.back(), cp);
    return FindLastSeparator(text, cp) == text.size() - 1;
}

std::optional<std::string> Cp932ToUtf8(std::string_view text)
{
    return Convert("UTF-8", "CP932", text);
}

std::optional<std::string> Utf8ToCp932(std::string_view text)
{
    return Convert("CP932", "UTF-8", text);
}

}  // namespace sortena
