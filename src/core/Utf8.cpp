#include "core/Utf8.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SORTENA_UTF8_SSSE3 1
#include <immintrin.h>
#if defined(__clang__)
// glibc's header is written in C: its _Bool is taken by g++ in C++ but not by clang.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace sortena {

namespace {

// One character at a time. This is the whole check where SSSE3 is missing, and the end of the text
// after the last whole block where it is not.
bool IsUtf8Scalar(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned int cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

#if SORTENA_UTF8_SSSE3
// Sixteen bytes at a time with table lookups, so that loading a large list stays close to the speed
// of reading its bytes. Each byte and the one before it are classified by three tables (the earlier
// byte's high and low nibble, this byte's high nibble); a bit that all three share names an error
// of that pair. Third and fourth bytes of a sequence are then required to be continuation bytes.
enum : std::uint8_t {
    TooShort = 1 << 0,      // a lead byte not followed by a continuation byte
    TooLong = 1 << 1,       // ASCII followed by a continuation byte
    Overlong3 = 1 << 2,     // E0 80..9F
    TooLarge = 1 << 3,      // F4 90..BF, F5..FF 90..BF
    Surrogate = 1 << 4,     // ED A0..BF
    Overlong2 = 1 << 5,     // C0, C1
    TooLarge1000 = 1 << 6,  // F5..FF 80..8F
    Overlong4 = 1 << 6,     // F0 80..8F
    TwoConts = 1 << 7,      // two continuation bytes in a row
    Carry = TooShort | TooLong | TwoConts,
};

struct Utf8Blocks {
    __m128i Error;
    __m128i Prev;
    __m128i PrevIncomplete;
};

__attribute__((target("ssse3"))) inline void CheckUtf8Block(Utf8Blocks& st, __m128i block)
{
    if (_mm_movemask_epi8(block) == 0) {
        // All ASCII: only a sequence cut off at the end of the block before can be wrong.
        st.Error = _mm_or_si128(st.Error, st.PrevIncomplete);
    } else {
        const __m128i byte1High = _mm_setr_epi8(
            TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,    // 0_______
            char(TwoConts), char(TwoConts), char(TwoConts), char(TwoConts),            // 10______
            TooShort | Overlong2,                                                      // 1100____
            TooShort,                                                                  // 1101____
            TooShort | Overlong3 | Surrogate,                                          // 1110____
            TooShort | TooLarge | TooLarge1000 | Overlong4);                          // 1111____
        const __m128i byte1Low = _mm_setr_epi8(
            char(Carry | Overlong3 | Overlong2 | Overlong4),  // ____0000
            char(Carry | Overlong2),                          // ____0001
            char(Carry), char(Carry),                         // ____001_
            char(Carry | TooLarge),                           // ____0100
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000),
            char(Carry | TooLarge | TooLarge1000 | Surrogate),  // ____1101
            char(Carry | TooLarge | TooLarge1000), char(Carry | TooLarge | TooLarge1000));
        const __m128i byte2High = _mm_setr_epi8(
            TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,  // 0_______
            char(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4),      // 1000____
            char(TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge),                      // 1001____
            char(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge),                      // 1010____
            char(TooLong | Overlong2 | TwoConts | Surrogate | TooLarge),                      // 1011____
            TooShort, TooShort, TooShort, TooShort);                                          // 11______
        const __m128i nibble = _mm_set1_epi8(0x0F);
        const __m128i prev1 = _mm_alignr_epi8(block, st.Prev, 15);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(byte1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                          _mm_shuffle_epi8(byte1Low, _mm_and_si128(prev1, nibble))),
            _mm_shuffle_epi8(byte2High, _mm_and_si128(_mm_srli_epi16(block, 4), nibble)));
        // The high bit is set where the byte two back starts a three- or four-byte sequence, or the
        // byte three back a four-byte one: a continuation byte must stand here, and TwoConts marks
        // exactly the continuation bytes that follow another.
        const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(block, st.Prev, 14), _mm_set1_epi8(char(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(block, st.Prev, 13), _mm_set1_epi8(char(0xF0 - 0x80)));
        const __m128i must23 = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
        st.Error = _mm_or_si128(st.Error, _mm_xor_si128(must23, special));
    }
    // Bytes that may end a block: anything but a lead byte still waiting for its continuation.
    const __m128i maxEnd = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, char(0xEF),
                                         char(0xDF), char(0xBF));
    st.PrevIncomplete = _mm_subs_epu8(block, maxEnd);
    st.Prev = block;
}

// Checks the whole 16-byte blocks of the text. Returns where the scalar check has to go on, or npos
// when a block is not UTF-8. The checks of a block look only backwards, so a sequence cut off by
// the last block's end has not failed yet: the scalar check starts again at its lead byte.
__attribute__((target("ssse3"))) std::size_t CheckBlocksSsse3(std::string_view text)
{
    Utf8Blocks st{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    const std::size_t end = text.size() / 16 * 16;
    for (std::size_t i = 0; i < end; i += 16)
        CheckUtf8Block(st, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(st.Error, _mm_setzero_si128())) != 0xFFFF)
        return std::string_view::npos;
    // A sequence is at most four bytes long: a lead byte further back than three has all of its
    // continuation bytes inside the blocks, and a continuation byte after them is caught as a stray.
    for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
        const auto c = static_cast<unsigned char>(text[end - back]);
        if ((c & 0xC0) != 0x80)
            return c >= 0xC0 ? end - back : end;
    }
    return end;
}
#endif

}  // namespace

bool IsUtf8(std::string_view text)
{
#if SORTENA_UTF8_SSSE3
    // Asked of the C library, which looked at the processor as the program was loaded: the
    // compiler's own check would ask the processor again at every start, which in a virtual
    // machine costs a trip to the host.
    static const bool hasSsse3 = CPU_FEATURE_ACTIVE(SSSE3);
    if (hasSsse3) {
        const std::size_t rest = CheckBlocksSsse3(text);
        return rest != std::string_view::npos && IsUtf8Scalar(text.substr(rest));
    }
#endif
    return IsUtf8Scalar(text);
}

}  // namespace sortena
