/*
 * Finds '/' in path text and converts CP932 bytes to UTF-8 through iconv, with an output buffer
 * that grows on demand.
 */
#include "core/Encoding.h"

#include <cerrno>
#include <iconv.h>

namespace sortena {

std::size_t FindLastSeparator(std::string_view text)
{
    return text.rfind('/');
}

bool EndsWithSeparator(std::string_view text)
{
    return text.ends_with('/');
}

std::optional<std::string> Cp932ToUtf8(std::string_view text)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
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
            // Not a failure: iconv has moved in and inLeft past what it converted, and done counts
            // the bytes written, so the next round goes on from there in the larger buffer.
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // An invalid character, or one cut off at the end, refuses the whole text.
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

}  // namespace sortena
