/*
 * Converts between text and 64-bit integers with plain character arithmetic, so neither a locale
 * nor a terminating null plays a part. Both directions must cope with the smallest value, whose
 * magnitude no signed number holds: reading collects digits below zero, writing works unsigned.
 * The 32-bit test builds on the reader's saturation.
 */
#include "core/CRuntime.h"

#include <limits>

namespace sortena {

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::int64_t Atol(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number, whose range is one larger.
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tests for overflow before the multiplication; the division rounds toward zero. With
        // value at -922337203685477580, a digit 8 still fits and gives exactly min, while a 9
        // saturates.
        if (value < (min + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? min : std::numeric_limits<std::int64_t>::max();
    if (negative)
        return value;
    // 9223372036854775808 without a minus arrives here as min unsaturated, and negating it would
    // overflow.
    return value == min ? std::numeric_limits<std::int64_t>::max() : -value;
}

bool AtolFitsInt32(std::string_view text)
{
    std::int64_t v = Atol(text);
    // Longer numbers saturate far outside the 32-bit range and give false; a text without digits
    // reads as 0 and gives true.
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

std::string FormatNumber(std::int64_t value, int width)
{
    std::string digits;
    // Work on the magnitude as unsigned so that the smallest value needs no special case.
    std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    // The body runs once even for zero, which gives "0".
    do {
        digits.insert(digits.begin(), char('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t signWidth = value < 0 ? 1 : 0;
    std::string out;
    if (value < 0)
        out += '-';
    // Width is tested as positive before the cast, which would make a negative one huge. For -42
    // in width 5, two zeros give "-0042".
    if (width > 0 && digits.size() + signWidth < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - digits.size() - signWidth, '0');
    out += digits;
    return out;
}

}  // namespace sortena
