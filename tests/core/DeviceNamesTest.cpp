/*
 * Pins down how copies are sorted into folders, named within a device's limits, and checked for
 * their order in a folder. The functions are called with plain numbers and strings, so each
 * expected value can be worked out by hand. Folder numbers and names come from a copy's position
 * in the run; file names are then shortened by characters or turned into ASCII. The last test
 * compares a folder's entries with the list of copies and asks where the order first breaks.
 */
#include "core/DeviceAscii.h"
#include "core/DeviceNames.h"
#include "core/EntryOrder.h"

#include <gtest/gtest.h>

using namespace sortena;

namespace {

TEST(DeviceFolders, FillFolderAfterFolderInRunOrder)
{
    // The index is the position divided by the folder size, both counted from zero: 4 / 5 is 0, 5
    // / 5 is 1 and 11 / 5 is 2.
    EXPECT_EQ(FolderIndex(0, 5), 0u);
    EXPECT_EQ(FolderIndex(4, 5), 0u);
    EXPECT_EQ(FolderIndex(5, 5), 1u);
    EXPECT_EQ(FolderIndex(11, 5), 2u);
    EXPECT_EQ(FolderIndex(1000, 0), 0u);  // no limit: one folder
    // The count rounds up: 12 copies need a third folder for the last two, while 10 fill two
    // exactly and start no empty one.
    EXPECT_EQ(FolderCount(12, 5), 3u);
    EXPECT_EQ(FolderCount(10, 5), 2u);
    EXPECT_EQ(FolderCount(0, 5), 0u);
    EXPECT_EQ(FolderCount(7, 0), 1u);
}

TEST(DeviceFolders, NamesArePaddedToTheCountsWidthAndAtLeastTwoDigits)
{
    // The index starts at zero and the name at one. The width comes from the count: 99 folders
    // need two digits, 100 need three, so index 0 is "01" or "001".
    EXPECT_EQ(FolderName(0, 3), "01");
    EXPECT_EQ(FolderName(8, 99), "09");
    EXPECT_EQ(FolderName(98, 99), "99");
    EXPECT_EQ(FolderName(0, 100), "001");
    EXPECT_EQ(FolderName(99, 100), "100");
    EXPECT_EQ(FolderName(1233, 4000), "1234");
    // A folder past the count asked for is still named, and as wide as its own number.
    EXPECT_EQ(FolderName(100, 3), "101");
}

// NumberBegin and NumberEnd are byte offsets, the end not included, while MaxChars counts
// characters; 0 there means no limit.
struct FitCase {
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    const char* Name;
    std::size_t NumberBegin;
    std::size_t NumberEnd;
    std::size_t MaxChars;
    const char* Fitted;
};

class FitNameLengthTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitNameLengthTest, KeepsNumberExtensionAndWholeCharacters)
{
    const FitCase& c = GetParam();
    // For "AA001_long song.mp3" and a limit of 12, number and extension take 7, "AA" takes 2, and
    // 3 remain for "_lo". At 8 only one is left over, so the rest after the number goes and one
    // "A" stays. Number and extension are kept even when they alone exceed the limit: "001.flac"
    // has 8 characters for a limit of 4.
    EXPECT_EQ(FitNameLength(c.Name, c.NumberBegin, c.NumberEnd, c.MaxChars), c.Fitted);
}

// "AA001_long song.mp3": the number is bytes 2 to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitNameLengthTest,
    ::testing::Values(
        FitCase{"FitsAsItIs", "AA001_song.mp3", 2, 5, 14, "AA001_song.mp3"},
        FitCase{"NoLimit", "AA001_a very long song name.mp3", 2, 5, 0, "AA001_a very long song name.mp3"},
        FitCase{"CutsWhatFollowsTheNumber", "AA001_long song.mp3", 2, 5, 12, "AA001_lo.mp3"},
        FitCase{"ThenWhatGoesBefore", "AA001_long song.mp3", 2, 5, 8, "A001.mp3"},
        FitCase{"NumberAndExtensionAlone", "AA001_long song.mp3", 2, 5, 7, "001.mp3"},
        FitCase{"NeverCutsNumberOrExtension", "AA001_long song.flac", 2, 5, 4, "001.flac"},
        FitCase{"NoExtension", "001_readme", 0, 3, 5, "001_r"},
        // 曲 is three bytes: one character
        FitCase{"WholeCharacters", "001_曲名の歌.mp3", 0, 3, 10, "001_曲名.mp3"},
        FitCase{"DotInsideTheNumberPartIsNoExtension", "v1.001", 3, 6, 4, "v001"},
        FitCase{"InvalidBytesCountOneEach", "001_\xff\xfe\xfd.mp3", 0, 3, 9, "001_\xff.mp3"}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.Label); });

TEST(NameChars, CountsCharactersNotBytes)
{
    EXPECT_EQ(NameChars("abc"), 3u);
    EXPECT_EQ(NameChars("曲.mp3"), 5u);
    EXPECT_EQ(NameChars("😀"), 1u);
    // Bytes that form no whole character count one each, here 2, so bad UTF-8 still has a length.
    EXPECT_EQ(NameChars("\xe6\x9b"), 2u);  // a sequence cut off
    EXPECT_EQ(NameChars("\xed\xa0\x80"), 3u);  // a surrogate is not a character
}

TEST(NumberOnlyName, IsTheNumberAndTheSourcesExtension)
{
    EXPECT_EQ(NumberOnlyName("001", "曲の名前.MP3"), "001.MP3");
    // Only what follows the last dot is the extension, so ".tar" is lost. A dot at the very start,
    // as in ".hidden", begins none.
    EXPECT_EQ(NumberOnlyName("012", "archive.tar.gz"), "012.gz");
    EXPECT_EQ(NumberOnlyName("003", "README"), "003");
    EXPECT_EQ(NumberOnlyName("004", ".hidden"), "004");
}

struct AsciiCase {
    friend void PrintTo(const AsciiCase& c, std::ostream* os) { *os << c.Label; }
    const char* Label;
    const char* Text;
    const char* Ascii;
};

class AsciiNameTest : public ::testing::TestWithParam<AsciiCase> {};

// The result can be empty, as for an emoji alone, so a caller must have something else to name the
// file by.
TEST_P(AsciiNameTest, TransliteratesToPrintableAsciiAFatNameHolds)
{
    EXPECT_EQ(AsciiName(GetParam().Text), GetParam().Ascii);
}

// Characters that FAT forbids become "_" even when they only arise on the way: the full-width
// colon would turn into a plain one. The last literal is split because the b would otherwise be
// read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiNameTest,
    ::testing::Values(AsciiCase{"AsciiStays", "001_Song (live).mp3", "001_Song (live).mp3"},
                      AsciiCase{"Han", "曲", "qu"},
                      AsciiCase{"Accent", "é", "e"},
                      AsciiCase{"Accents", "Café Ünïcödé.flac", "Cafe Unicode.flac"},
                      AsciiCase{"SharpS", "Straße", "Strasse"},
                      AsciiCase{"Cyrillic", "Москва", "Moskva"},
                      AsciiCase{"Kana", "さくら", "sakura"},
                      AsciiCase{"Hangul", "노래", "nolae"},
                      AsciiCase{"FullWidthColonIsNotLetThrough", "a：b", "a_b"},
                      AsciiCase{"QuotesAndAsterisk", "“x” *", "_x_ _"},
                      AsciiCase{"EmojiHasNoLatinForm", "😀", ""},
                      AsciiCase{"EmojiNameKeepsItsExtension", "😀.mp3", ".mp3"},
                      AsciiCase{"ControlCharacterDropped", "a\tb", "ab"},
                      AsciiCase{"NotUtf8Dropped", "a\xff" "b", "ab"}),
    [](const ::testing::TestParamInfo<AsciiCase>& info) { return std::string(info.param.Label); });

}  // namespace

namespace {

using sortena::CheckEntryOrder;
using sortena::EntryOrderVerdict;

// The first argument is the folder as it lists itself, the second the copies in the order wanted.
TEST(EntryOrder, TheCopiesInListOrderAmongOtherEntries)
{
    const std::vector<std::string> copies{"001_a.mp3", "002_b.mp3", "003_c.mp3"};
    EXPECT_EQ(CheckEntryOrder({"001_a.mp3", "002_b.mp3", "003_c.mp3"}, copies).Verdict, EntryOrderVerdict::List);
    // What was in the folder before, or a subfolder, sits anywhere.
    EXPECT_EQ(CheckEntryOrder({"old.mp3", "001_a.mp3", "Live", "002_b.mp3", "003_c.mp3"}, copies).Verdict,
              EntryOrderVerdict::List);
    EXPECT_EQ(CheckEntryOrder({}, {}).Verdict, EntryOrderVerdict::List);

    // exfat-fuse's first mount: newest first.
    const auto reversed = CheckEntryOrder({"003_c.mp3", "002_b.mp3", "001_a.mp3"}, copies);
    EXPECT_EQ(reversed.Verdict, EntryOrderVerdict::Differs);
    // The index counts in the list of copies, not in the folder: 001 is found, but 002 does not
    // come after it, so copy 1 is the first out of place. A missing copy is reported in the same
    // way.
    EXPECT_EQ(reversed.FirstOutOfPlace, 1u);
    const auto missing = CheckEntryOrder({"001_a.mp3", "003_c.mp3"}, copies);
    EXPECT_EQ(missing.Verdict, EntryOrderVerdict::Differs);
    EXPECT_EQ(missing.FirstOutOfPlace, 1u);
    // A copy put in the room of one deleted before it.
    const auto reused = CheckEntryOrder({"001_a.mp3", "003_c.mp3", "002_b.mp3"}, copies);
    EXPECT_EQ(reused.FirstOutOfPlace, 2u);
    EXPECT_EQ(sortena::EntryOrderName(EntryOrderVerdict::Differs), "differs");
}

}  // namespace
