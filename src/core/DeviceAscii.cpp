#include "core/DeviceAscii.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <memory>

namespace sortena {

namespace {

// Building the transliterator reads ICU's rule data and takes milliseconds: once per thread (an
// ICU transliterator is not to be used by two threads at once).
const icu::Transliterator* ToAscii()
{
    thread_local const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return transliterator.get();
}

bool HeldByFat(char c)
{
    switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return false;
    default:
        return true;
    }
}

}  // namespace

std::string AsciiName(std::string_view text)
{
    std::string latin;
    if (const icu::Transliterator* transliterator = ToAscii()) {
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
            icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
        transliterator->transliterate(unicode);
        unicode.toUTF8String(latin);
    } else {
        latin = text;  // no ICU data: the ASCII characters are still kept below
    }
    std::string ascii;
    ascii.reserve(latin.size());
    for (const char c : latin) {
        if (c < 0x20 || c > 0x7E)
            continue;
        ascii += HeldByFat(c) ? c : '_';
    }
    return ascii;
}

}  // namespace sortena
