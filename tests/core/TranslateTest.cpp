// The language rule over the locale variables, the core's translation hook and the placeholders.
#include "core/ErrorText.h"
#include "core/Translate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace sortena {
namespace {

struct LanguageCase {
    const char* Name;
    LocaleVariables Vars;
    Language Expected;
};

class ChooseLanguageTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(ChooseLanguageTest, PicksTheFace)
{
    EXPECT_EQ(ChooseLanguage(GetParam().Vars), GetParam().Expected);
}

constexpr Language En = Language::English;
constexpr Language Ja = Language::Japanese;

// Fields: LC_ALL, LC_MESSAGES, LANG, LANGUAGE.
INSTANTIATE_TEST_SUITE_P(
    Locales, ChooseLanguageTest,
    testing::Values(
        LanguageCase{"NothingSet", {"", "", "", ""}, Ja},
        LanguageCase{"LangEnglish", {"", "", "en_US.UTF-8", ""}, En},
        LanguageCase{"LangEnglishBare", {"", "", "en", ""}, En},
        LanguageCase{"LangEnglishModifier", {"", "", "en_GB@euro", ""}, En},
        LanguageCase{"LangJapanese", {"", "", "ja_JP.UTF-8", ""}, Ja},
        LanguageCase{"LangGerman", {"", "", "de_DE.UTF-8", ""}, Ja},
        LanguageCase{"LangC", {"", "", "C", ""}, Ja},
        LanguageCase{"LangCUtf8", {"", "", "C.UTF-8", ""}, Ja},
        LanguageCase{"LangPosix", {"", "", "POSIX", ""}, Ja},
        // "eng" or "english" is not the code "en".
        LanguageCase{"LangNotACode", {"", "", "english", ""}, Ja},
        LanguageCase{"MessagesOverLang", {"", "en_US.UTF-8", "ja_JP.UTF-8", ""}, En},
        LanguageCase{"MessagesJapaneseOverEnglishLang", {"", "ja_JP.UTF-8", "en_US.UTF-8", ""}, Ja},
        LanguageCase{"AllOverMessages", {"C", "en_US.UTF-8", "en_US.UTF-8", ""}, Ja},
        LanguageCase{"AllEnglishOverJapanese", {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", ""}, En},
        LanguageCase{"LanguageListEnglish", {"", "", "de_DE.UTF-8", "en_GB:en"}, En},
        LanguageCase{"LanguageListSkipsOthers", {"", "", "ja_JP.UTF-8", "fr:de:en"}, En},
        LanguageCase{"LanguageListJapaneseFirst", {"", "", "en_US.UTF-8", "ja:en"}, Ja},
        // With LANGUAGE set, a list that names neither keeps the source texts, as gettext does.
        LanguageCase{"LanguageListNeither", {"", "", "en_US.UTF-8", "fr:de"}, Ja},
        LanguageCase{"LanguageListEmptyEntries", {"", "", "de_DE.UTF-8", "::en_US"}, En},
        // gettext ignores LANGUAGE in the C locale.
        LanguageCase{"LanguageIgnoredInC", {"", "", "C.UTF-8", "en"}, Ja},
        LanguageCase{"LanguageIgnoredWithoutLocale", {"", "", "", "en_US:en"}, Ja}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.Name); });

struct SubstituteCase {
    const char* Name;
    const char* Pattern;
    std::string Expected;
};

class SubstituteTest : public testing::TestWithParam<SubstituteCase> {};

TEST_P(SubstituteTest, FillsThePlaceholders)
{
    EXPECT_EQ(Substitute(GetParam().Pattern, {"A", "%1", "ファイル"}), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, SubstituteTest,
    testing::Values(SubstituteCase{"InOrder", "%1 と %3", "A と ファイル"},
                    SubstituteCase{"Reordered", "%3 before %1", "ファイル before A"},
                    SubstituteCase{"Repeated", "%1%1", "AA"},
                    // An argument that holds a placeholder is not filled again.
                    SubstituteCase{"ArgumentNotRescanned", "[%2]", "[%1]"},
                    SubstituteCase{"NoSuchArgument", "%4 %9", "%4 %9"},
                    SubstituteCase{"NotAPlaceholder", "100% %0 %", "100% %0 %"},
                    SubstituteCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<SubstituteCase>& info) { return std::string(info.param.Name); });

// A translator that knows one text and one count text, as a loaded translation knows its own. It
// records the count the rules were asked about.
int AskedCount = -2;

std::string OneText(const char* context, const char* text, const char* /*disambiguation*/, int n)
{
    AskedCount = n;
    if (std::strcmp(context, "ErrorText") == 0 && std::strcmp(text, "空き容量がありません") == 0)
        return "No space left";
    if (std::strcmp(context, "C") == 0 && std::strcmp(text, "%n 件のファイル") == 0)
        return n == 1 ? "%n file" : "%n files";
    return text;
}

class TranslatorHook : public testing::Test {
protected:
    void TearDown() override { InstallTranslator(Language::Japanese, nullptr); }
};

TEST_F(TranslatorHook, JapaneseUntilAFrontEndInstallsOne)
{
    EXPECT_EQ(CurrentLanguage(), Language::Japanese);
    EXPECT_EQ(ErrorText(ENOSPC), "空き容量がありません");

    InstallTranslator(Language::English, &OneText);
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(ErrorText(ENOSPC), "No space left");
    // A text the translation lacks stays Japanese rather than going missing.
    EXPECT_EQ(ErrorText(EROFS), "読み取り専用のファイルシステムです");
    EXPECT_EQ(Tr("Other", "空き容量がありません"), "空き容量がありません");

    InstallTranslator(Language::Japanese, nullptr);
    EXPECT_EQ(ErrorText(ENOSPC), "空き容量がありません");
}

struct CountCase {
    long long N;
    std::string Japanese;
    std::string English;
    int AskedCount;  // what the plural rules see
};

class CountText : public TranslatorHook, public testing::WithParamInterface<CountCase> {};

// Every %n is the count, in full; the rules get it within an int's range.
TEST_P(CountText, FillsTheCountInTheFormForIt)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(Tr("C", "%n 件のファイル", nullptr, c.N), c.Japanese);
    InstallTranslator(Language::English, &OneText);
    EXPECT_EQ(Tr("C", "%n 件のファイル", nullptr, c.N), c.English);
    EXPECT_EQ(AskedCount, c.AskedCount);
    // A text the translation lacks keeps its Japanese, with the count in place.
    EXPECT_EQ(Tr("C", "%n/%n 件 (100%)", nullptr, c.N), std::to_string(c.N) + "/" + std::to_string(c.N) + " 件 (100%)");
    // Without a count, %n is not a placeholder.
    EXPECT_EQ(Tr("C", "%n 件"), "%n 件");
    EXPECT_EQ(AskedCount, -1);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountText,
                         testing::Values(CountCase{0, "0 件のファイル", "0 files", 0},
                                         CountCase{1, "1 件のファイル", "1 file", 1},
                                         CountCase{2, "2 件のファイル", "2 files", 2},
                                         CountCase{3000000000LL, "3000000000 件のファイル", "3000000000 files", 2147483647}));

}  // namespace
}  // namespace sortena
