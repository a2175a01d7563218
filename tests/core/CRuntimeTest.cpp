/*
 * Checks Atol and FormatNumber against the C library's atol and printf, and against fixed values
 * at the ends of the 64-bit range, where the library gives no usable reference or negation would
 * overflow.
 */
#include "core/CRuntime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace sortena;

namespace {

TEST(Atol, ReadsAsTheCLibraryDoes)
{
    struct Case {
        const char* Text;
        std::int64_t Value;
    };
    // Reading stops at the first character that cannot continue the number: "12ab" gives 12, while
    // "- 8" and "--1" give 0 because no digit follows the first sign.
    const Case cases[] = {
        {"12", 12},      {"12ab", 12},   {"abc", 0},    {"", 0},         {"-5", -5},
        {"  \t 7", 7},   {"+8", 8},      {"- 8", 0},    {"01", 1},       {"1\r\n", 1},
        {"\n3", 3},      {"--1", 0},     {"2147483648", 2147483648LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Atol(c.Text), c.Value) << '"' << c.Text << '"';
        EXPECT_EQ(Atol(c.Text), std::atol(c.Text)) << '"' << c.Text << '"';
    }
}

TEST(Atol, SaturatesInsteadOfOverflowing)
{
    // Only fixed values here, since std::atol is undefined for results out of range.
    EXPECT_EQ(Atol("99999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Atol("-99999999999999999999"), std::numeric_limits<std::int64_t>::min());
    // The minimum's magnitude is one more than the maximum, so it cannot be read as a positive
    // number and then negated.
    EXPECT_EQ(Atol("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Atol("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(AtolFitsInt32("2147483647"));
    EXPECT_TRUE(AtolFitsInt32("-2147483648"));
    EXPECT_FALSE(AtolFitsInt32("2147483648"));
    EXPECT_FALSE(AtolFitsInt32("-2147483649"));
    // Text without digits reads as 0, which fits.
    EXPECT_TRUE(AtolFitsInt32("word"));
}

TEST(FormatNumber, WritesAsPrintfZeroPadded)
{
    struct Case {
        std::int64_t Value;
        int Width;
    };
    // Width counts the sign and is only a minimum: -1 at width 3 gives "-01", and 100 at width 2
    // stays "100".
    const Case cases[] = {{1, 3},   {-1, 3},  {0, 3},   {99, 2},  {100, 2},  {123, 2}, {-5, 3},
                          {12, 5},  {7, 0},   {-7, 0},  {7, 1},   {-7, 2},   {5, 19},  {-2147483647 - 1, 3},
                          {2147483647, 11}};
    for (const Case& c : cases) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%0*lld", c.Width, static_cast<long long>(c.Value));
        EXPECT_EQ(FormatNumber(c.Value, c.Width), buf) << c.Value << " width " << c.Width;
    }
    EXPECT_EQ(FormatNumber(-1, 3), "-01");
    EXPECT_EQ(FormatNumber(std::numeric_limits<std::int64_t>::min(), 1), "-9223372036854775808");
}

}  // namespace
